#include "framework/Properties.h"
#include "framework/FileSystem.h"
#include "framework/Logger.h"
#include "tests/support/FatalExit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace
{

namespace fs = std::filesystem;
using engine::Properties;

std::string warnings;
void captureWarning(engine::Logger::Level, const char* message)
{
    warnings += message;
}

// Death-test patterns are regular expressions; the messages are plain text.
std::string literal(const std::string& text)
{
    std::string pattern;
    for (char c : text)
    {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

struct PropertiesFile : ::testing::Test
{
    fs::path dir;

    void SetUp() override
    {
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() / ("drawdrill-properties-" + std::to_string(std::random_device()()) +
                                           "-" + std::to_string(counter++));
        fs::create_directories(dir);
        engine::FileSystem::setResourcePath("");
        warnings.clear();
        engine::Logger::set(engine::Logger::LEVEL_WARN, captureWarning);
    }

    void TearDown() override
    {
        engine::Logger::set(engine::Logger::LEVEL_WARN, nullptr);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    std::string write(const std::string& contents, const std::string& name = "test.config")
    {
        fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    std::unique_ptr<Properties> load(const std::string& contents)
    {
        return std::unique_ptr<Properties>(Properties::create(write(contents).c_str()));
    }
};

using PropertiesDeathTest = PropertiesFile;

TEST_F(PropertiesFile, NameValueLinesKeepTheirOddForms)
{
    struct Case
    {
        const char* line;
        const char* name;
        const char* value;
    } cases[] = {
        {"a = b = c\n", "a", "b = c"},
        {"a==b\n", "a", "=b"},
        {"  key   =   some value  \n", "key", "some value"},
        {"name value:more\n", "name", "value"},
        {"name value{\n}\n", "name", nullptr}, // '{' makes it a namespace, not a value
        {"path = C:/x\n", "path", "C:/x"},
        {"value = 10 // ten\n", "value", "10 // ten"},
        {"a =\n", "a", ""},
        {"lonely\n", "lonely", ""},
        {"crlf = yes\r\n", "crlf", "yes"},
        {"last = no line break", "last", "no line break"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Properties> p = load(c.line);
        ASSERT_TRUE(p) << c.line;
        const char* value = p->getText(c.name);
        if (c.value == nullptr)
            EXPECT_EQ(value, nullptr) << "line '" << c.line << "' stored a value";
        else
            EXPECT_STREQ(value, c.value) << "line '" << c.line << "'";
    }
}

TEST_F(PropertiesFile, CommentsAreRecognisedOnlyAtTheStartOfALine)
{
    std::unique_ptr<Properties> p = load("/* note */\n"
                                         "hidden1 = 1\n"
                                         "hidden2 = 2 */\n"
                                         "shown1 = 1\n"
                                         "// hidden3 = 3\n"
                                         "/*\n"
                                         "hidden4 = 4\n"
                                         "*/ trailing text\n"
                                         "shown2 = 2\n");
    ASSERT_TRUE(p);
    for (const char* name : {"hidden1", "hidden2", "hidden3", "hidden4"})
        EXPECT_FALSE(p->hasKey(name)) << name;
    EXPECT_STREQ(p->getText("shown1"), "1");
    EXPECT_STREQ(p->getText("shown2"), "2");
    EXPECT_EQ(warnings, "");
}

TEST_F(PropertiesFile, NamespacesNestAndKeepFileOrder)
{
    std::unique_ptr<Properties> p = load("top = 1\n"
                                         "window\n"
                                         "{\n"
                                         "    width = 1280\n"
                                         "    inner first {\n"
                                         "        deep = yes\n"
                                         "    }\n"
                                         "}\n"
                                         "graphics gfx : window {\n"
                                         "}\n"
                                         "empty {}\n"
                                         "xafter = kept\n"
                                         "}\n"
                                         "ignored = after top-level close\n");
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->namespaceName(), "");
    EXPECT_STREQ(p->getText("top"), "1");
    EXPECT_STREQ(p->getText("xafter"), "kept") << "the line after 'empty {}' lost its first character";
    EXPECT_FALSE(p->hasKey("ignored"));

    Properties* window = p->nextChild();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->namespaceName(), "window");
    EXPECT_STREQ(window->namespaceId(), "");
    EXPECT_EQ(window->getParent(), p.get());
    EXPECT_EQ(window->getInt("width"), 1280);
    EXPECT_FALSE(p->hasKey("width")) << "hasKey looks into children";
    Properties* inner = window->nextChild();
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->namespaceId(), "first");
    EXPECT_STREQ(inner->getText("deep"), "yes");

    Properties* graphics = p->nextChild();
    ASSERT_NE(graphics, nullptr);
    EXPECT_STREQ(graphics->namespaceName(), "graphics");
    EXPECT_STREQ(graphics->namespaceId(), "gfx");
    EXPECT_STREQ(graphics->parentId(), "window");

    Properties* empty = p->nextChild();
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->namespaceName(), "empty");
    EXPECT_EQ(empty->nextKey(), nullptr);
    EXPECT_EQ(empty->nextChild(), nullptr);

    EXPECT_EQ(p->nextChild(), nullptr) << "after the last";
    EXPECT_EQ(p->nextChild(), window) << "starts again after one nullptr";
    p->resetCursors();
    EXPECT_EQ(p->nextChild(), window);
}

TEST_F(PropertiesFile, UnclosedNamespaceEndsAtTheEndOfTheFile)
{
    std::unique_ptr<Properties> p = load("outer {\n  inner {\n    a = 1\n");
    ASSERT_TRUE(p);
    Properties* inner = p->findNamespace("inner", true);
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->getText("a"), "1");
}

TEST_F(PropertiesFile, KeyCursorCyclesAndNamesTheCurrentProperty)
{
    std::unique_ptr<Properties> p = load("a = 1\nb = ${v}\n${v} = two\n");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getText(), nullptr) << "no current property before nextKey";
    EXPECT_FALSE(p->setText(nullptr, "x"));
    EXPECT_STREQ(p->nextKey(), "a");
    EXPECT_STREQ(p->getText(), "1");
    EXPECT_STREQ(p->nextKey(), "b");
    EXPECT_STREQ(p->getText(), "two");
    EXPECT_TRUE(p->setText(nullptr, "3"));
    EXPECT_STREQ(p->getText("b"), "3");
    EXPECT_EQ(p->nextKey(), nullptr);
    EXPECT_STREQ(p->nextKey(), "a");
}

TEST_F(PropertiesFile, InheritanceCopiesTheParentAndMergesOverIt)
{
    std::unique_ptr<Properties> p = load("base b {\n"
                                         "    colour = red\n"
                                         "    size = 1\n"
                                         "    part p1 {\n"
                                         "        x = 1\n"
                                         "        y = 1\n"
                                         "    }\n"
                                         "}\n"
                                         "derived d : b {\n"
                                         "    size = 2\n"
                                         "    extra = yes\n"
                                         "    part p1 {\n"
                                         "        y = 2\n"
                                         "    }\n"
                                         "    part p2 {\n"
                                         "    }\n"
                                         "}\n"
                                         "chained c : d {\n"
                                         "}\n"
                                         "orphan o : missing {\n"
                                         "    own = 1\n"
                                         "}\n");
    ASSERT_TRUE(p);
    Properties* derived = p->findNamespace("d");
    ASSERT_NE(derived, nullptr);
    EXPECT_STREQ(derived->getText("colour"), "red");
    EXPECT_STREQ(derived->getText("size"), "2");
    EXPECT_STREQ(derived->getText("extra"), "yes");
    EXPECT_STREQ(derived->nextKey(), "colour") << "the parent's properties come first";

    Properties* p1 = derived->findNamespace("p1");
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->getParent(), derived);
    EXPECT_STREQ(p1->getText("x"), "1");
    EXPECT_STREQ(p1->getText("y"), "2");
    EXPECT_NE(derived->findNamespace("p2"), nullptr);
    EXPECT_STREQ(p->findNamespace("b")->findNamespace("p1")->getText("y"), "1") << "the parent was changed";

    Properties* chained = p->findNamespace("c");
    ASSERT_NE(chained, nullptr);
    EXPECT_STREQ(chained->getText("size"), "2") << "inherits through d";
    EXPECT_STREQ(chained->getText("colour"), "red");

    Properties* orphan = p->findNamespace("o");
    ASSERT_NE(orphan, nullptr);
    EXPECT_STREQ(orphan->getText("own"), "1");
    EXPECT_EQ(orphan->nextChild(), nullptr);
}

TEST_F(PropertiesFile, InheritanceCyclesEndWithoutHanging)
{
    struct Case
    {
        const char* text;
        const char* id;
        const char* name;
        const char* value;
    } cases[] = {
        {"a a : a {\n v = 1\n}\n", "a", "v", "1"},
        {"a a : b {\n v = a\n}\nb b : a {\n w = b\n}\n", "a", "v", "a"},
        {"outer o : in {\n v = outer\n inner in : o {\n w = 1\n }\n}\n", "o", "w", "1"},
        {"g g : h {\n s s : x {\n t t : g {\n }\n }\n}\nh h : s {\n k = 1\n}\nx x : g {\n}\n", "h", "k", "1"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Properties> p = load(c.text);
        ASSERT_TRUE(p) << c.text;
        Properties* ns = p->findNamespace(c.id);
        ASSERT_NE(ns, nullptr) << c.text;
        EXPECT_STREQ(ns->getText(c.name), c.value) << c.text;
    }
}

TEST_F(PropertiesFile, VariablesAreLookedUpWhenRead)
{
    std::unique_ptr<Properties> p = load("file = ${dir}\n"
                                         "${dir} = textures/\n"
                                         "spliced = a${dir}\n"
                                         "inner {\n"
                                         "    ${dir} = replaced/\n"
                                         "    ${own} = mine\n"
                                         "    mine = ${own}\n"
                                         "    file = ${dir}\n"
                                         "}\n"
                                         "other = ${own}\n");
    ASSERT_TRUE(p);
    Properties* inner = p->findNamespace("inner", true);
    ASSERT_NE(inner, nullptr);
    // The inner definition replaces the top-level variable of that name.
    EXPECT_STREQ(p->getText("file"), "replaced/");
    EXPECT_STREQ(inner->getText("file"), "replaced/");
    EXPECT_STREQ(p->getText("spliced"), "a${dir}") << "only a whole value is replaced";
    EXPECT_STREQ(inner->getText("mine"), "mine");
    EXPECT_STREQ(p->getText("other", "fallback"), "fallback") << "a child's variable is not the parent's";
    EXPECT_STREQ(p->getText("${dir}"), "replaced/");
    EXPECT_STREQ(p->lookupVariable("nothing", "d"), "d");
}

TEST_F(PropertiesFile, NumbersFlagsAndVectors)
{
    std::unique_ptr<Properties> p = load("width = 1280\n"
                                         "px = 12px\n"
                                         "ten = 10 // ten\n"
                                         "big = 99999999999999\n"
                                         "ratio = 1.5\n"
                                         "yes = true\n"
                                         "cap = True\n"
                                         "one = 1\n"
                                         "pos = 1, 2.5, -3\n"
                                         "quad = 1,2,3,4\n"
                                         "red = #FF000080\n");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getInt("width"), 1280);
    EXPECT_EQ(p->getInt("px"), 12);
    EXPECT_EQ(p->getInt("ten"), 10);
    EXPECT_EQ(p->getInt("big"), 2147483647) << "out of range clamps";
    EXPECT_EQ(p->getInt("missing"), 0);
    EXPECT_FLOAT_EQ(p->getFloat("ratio"), 1.5f);
    EXPECT_FLOAT_EQ(p->getFloat("missing"), 0.0f);

    EXPECT_TRUE(p->getFlag("yes"));
    EXPECT_FALSE(p->getFlag("cap", true));
    EXPECT_FALSE(p->getFlag("one", true));
    EXPECT_TRUE(p->getFlag("missing", true));
    EXPECT_FALSE(p->getFlag("missing", false));

    engine::Vector3 v3(9, 9, 9);
    EXPECT_TRUE(p->getVec3("pos", &v3));
    EXPECT_EQ(v3, engine::Vector3(1.0f, 2.5f, -3.0f));
    engine::Vector4 v4;
    EXPECT_TRUE(p->getVec4("quad", &v4));
    EXPECT_EQ(v4, engine::Vector4(1, 2, 3, 4));
    EXPECT_TRUE(p->getRgba("red", &v4));
    EXPECT_EQ(v4, engine::Vector4(1.0f, 0.0f, 0.0f, 128 / 255.0f));
    EXPECT_FALSE(p->getVec3("missing", &v3));
    EXPECT_EQ(v3, engine::Vector3());
    EXPECT_EQ(warnings, "") << "a missing text warns";
}

TEST_F(PropertiesFile, BadVectorsAndColoursWarnAndGiveZero)
{
    struct Case
    {
        int kind; // 3, 4 or colour (0)
        const char* text;
        const char* warning;
    } cases[] = {
        {3, "1 ,2,3",
         "engine::Properties::parseVector3 -- Error attempting to parse property as a three-dimensional "
         "vector: 1 ,2,3\n"},
        {3, "1,2",
         "engine::Properties::parseVector3 -- Error attempting to parse property as a three-dimensional "
         "vector: 1,2\n"},
        {4, "1,2,3",
         "engine::Properties::parseVector4 -- Error attempting to parse property as a four-dimensional "
         "vector: 1,2,3\n"},
        {0, "FF000080",
         "engine::Properties::parseColor -- Error attempting to parse property as an RGBA color (not "
         "specified as a color string): FF000080\n"},
        {0, "#FF0000800",
         "engine::Properties::parseColor -- Error attempting to parse property as an RGBA color "
         "(not specified as a color string): #FF0000800\n"},
        {0, "#GG000080",
         "engine::Properties::parseColor -- Error attempting to parse property as an RGBA color: "
         "#GG000080\n"},
        {0, "#FF00008z",
         "engine::Properties::parseColor -- Error attempting to parse property as an RGBA color: "
         "#FF00008z\n"},
    };
    for (const Case& c : cases)
    {
        warnings.clear();
        engine::Vector3 v3(9, 9, 9);
        engine::Vector4 v4(9, 9, 9, 9);
        bool ok = c.kind == 3   ? Properties::parseVector3(c.text, &v3)
                  : c.kind == 4 ? Properties::parseVector4(c.text, &v4)
                                : Properties::parseColor(c.text, &v4);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(v3, c.kind == 3 ? engine::Vector3() : engine::Vector3(9, 9, 9)) << c.text;
        EXPECT_EQ(v4, c.kind == 3 ? engine::Vector4(9, 9, 9, 9) : engine::Vector4()) << c.text;
        EXPECT_EQ(warnings, c.warning);
    }
}

TEST_F(PropertiesFile, UrlSelectsANamespaceById)
{
    std::string path = write("window win {\n  width = 800\n  child c {\n    x = 1\n  }\n}\nother o {\n}\n");
    std::unique_ptr<Properties> window(Properties::create((path + "#win").c_str()));
    ASSERT_TRUE(window);
    EXPECT_STREQ(window->namespaceName(), "window");
    EXPECT_EQ(window->getParent(), nullptr) << "the result is a copy owned by the caller";
    EXPECT_EQ(window->getInt("width"), 800);
    // The folder as the engine keeps it: with '/' for every separator.
    EXPECT_EQ(window->getDirectoryPath(), dir.generic_string() + "/");

    std::unique_ptr<Properties> child(Properties::create((path + "#win/c").c_str()));
    ASSERT_TRUE(child);
    EXPECT_STREQ(child->getText("x"), "1");

    std::unique_ptr<Properties> top(Properties::create(path.c_str()));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->getDirectoryPath(), dir.generic_string() + "/");
    EXPECT_EQ(warnings, "");

    std::unique_ptr<Properties> missing(Properties::create((path + "#window").c_str()));
    EXPECT_FALSE(missing) << "ids are matched, not names";
    EXPECT_EQ(warnings,
              "engine::getPropertiesFromNamespacePath -- Failed to load properties object from url.\n"
              "engine::Properties::create -- Failed to load properties from url '" +
                  path + "#window'.\n");
}

TEST_F(PropertiesFile, MissingFileIsAWarningAndNoResult)
{
    std::string path = (dir / "absent.config").string();
    EXPECT_EQ(Properties::create((path + "#x").c_str()), nullptr);
    EXPECT_EQ(warnings, "engine::Properties::create -- Failed to open file '" + path + "'.\n");
}

TEST_F(PropertiesFile, FindNamespaceSearchesDepthFirst)
{
    std::unique_ptr<Properties> p = load("a one {\n  b two {\n    c three {\n    }\n  }\n}\nb four {\n}\n");
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->findNamespace("b", true)->namespaceId(), "two") << "children before the next sibling";
    EXPECT_STREQ(p->findNamespace("b", true, false)->namespaceId(), "four");
    EXPECT_EQ(p->findNamespace("three", false, false), nullptr);
    EXPECT_STREQ(p->findNamespace("three")->namespaceName(), "c");
    EXPECT_EQ(p->findNamespace("B", true), nullptr) << "case-sensitive";
}

TEST_F(PropertiesFile, DeepCopyIsIndependentAndDropsVariables)
{
    std::unique_ptr<Properties> p = load("${v} = 1\nn = ${v}\nkid k {\n  x = 1\n}\n");
    ASSERT_TRUE(p);
    std::unique_ptr<Properties> copy(p->deepCopy());
    EXPECT_STREQ(copy->getText("n", "none"), "none");
    Properties* kid = copy->findNamespace("k");
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->getParent(), copy.get());
    kid->setText("x", "2");
    EXPECT_STREQ(p->findNamespace("k")->getText("x"), "1");
}

TEST_F(PropertiesFile, SetTextReplacesTheFirstOrAppends)
{
    Properties p;
    EXPECT_TRUE(p.setText("a", "1"));
    EXPECT_TRUE(p.setText("b", nullptr));
    const char* first = p.getText("a");
    EXPECT_TRUE(p.setText("a", first)) << "a value from the same list";
    for (int i = 0; i < 100; ++i)
        p.setText(("k" + std::to_string(i)).c_str(), "v");
    EXPECT_STREQ(first, "1") << "earlier texts survive appends";
    EXPECT_STREQ(p.getText("b"), "");
}

TEST_F(PropertiesFile, FilePathIsFoundBesideTheFile)
{
    write("data", "picture.png");
    std::string config = write("sprite {\n  file = picture.png\n  none = nothing.png\n}\n");
    std::unique_ptr<Properties> p(Properties::create(config.c_str()));
    ASSERT_TRUE(p);
    Properties* sprite = p->findNamespace("sprite", true);
    std::string path;
    ASSERT_TRUE(sprite->getFilePath("file", &path));
    EXPECT_EQ(path, (dir / "picture.png").generic_string()) << "the file's folder with '/' throughout";
    EXPECT_FALSE(sprite->getFilePath("none", &path));
    EXPECT_FALSE(sprite->getFilePath("missing", &path));
}

TEST_F(PropertiesDeathTest, SyntaxErrorsEndTheProcessNamingTheFileAndTheLine)
{
    struct Case
    {
        const char* text;
        std::string message; // "@" stands for the file's path
    } cases[] = {
        {"ok = 1\n===",
         "engine::Properties::readProperties -- Error parsing properties file @, line 2: attribute without "
         "name.\n"},
        {"=value\n",
         "engine::Properties::readProperties -- Error parsing properties file @, line 1: attribute with name "
         "('value') but no value.\n"},
        {"a =",
         "engine::Properties::readProperties -- Error parsing properties file @, line 1: attribute with name "
         "('a') but no value.\n"},
        {"{\n", "engine::Properties::readProperties -- Error parsing properties file @, line 1: failed to "
                "determine a "
                "valid token for line '{'.\n"},
        {"a {\n}\n\n  \n{b\n", "engine::Properties::readProperties -- Error parsing properties file @, line "
                               "5: failed to determine a "
                               "valid token for line '{b'.\n"},
    };
    for (const Case& c : cases)
    {
        std::string path = write(c.text);
        // Any path ending in the file's name: where a death test runs in a
        // new run of the test (Windows), its folder is that run's own.
        const std::string message = c.message;
        const size_t at = message.find('@');
        const std::string pattern = "^" + literal(message.substr(0, at)) + ".*" +
                                    literal(fs::path(path).filename().string() + message.substr(at + 1)) +
                                    "$";
        EXPECT_EXIT(Properties::create(path.c_str()), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                    pattern)
            << c.text;
    }
}

TEST_F(PropertiesDeathTest, HostileNestingIsAnErrorNotACrash)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "n {\n";
    std::string path = write(text);
    EXPECT_EXIT(Properties::create(path.c_str()), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                literal(", line 101: namespaces nested deeper than 100 levels."));
}

TEST_F(PropertiesDeathTest, RunawayInheritanceIsAnErrorNotExhaustedMemory)
{
    // Every namespace inherits the growing one before it: the copies grow
    // with the square of the file.
    std::string text = "n0 n0 {\n  v = 0\n}\n";
    for (int i = 1; i < 1000; ++i)
        text += "n" + std::to_string(i) + " n" + std::to_string(i) + " : n" + std::to_string(i - 1) +
                " {\n  v" + std::to_string(i) + " = 1\n}\n";
    std::string path = write(text);
    EXPECT_EXIT(
        Properties::create(path.c_str()), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
        literal("test.config: inheritance copies or searches more than 100000 entries, more than its size "
                "allows."));

    // Listed heir first, a chain resolves its parents recursively.
    text.clear();
    for (int i = 0; i < 20000; ++i)
        text +=
            "n" + std::to_string(i) + " n" + std::to_string(i) + " : n" + std::to_string(i + 1) + " {\n}\n";
    path = write(text);
    EXPECT_EXIT(Properties::create(path.c_str()), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                literal("test.config: inheritance chained deeper than 256 levels."));

    // A long but reasonable chain still loads.
    text = "n0 n0 {\n  v = 0\n}\n";
    for (int i = 1; i < 200; ++i)
        text +=
            "n" + std::to_string(i) + " n" + std::to_string(i) + " : n" + std::to_string(i - 1) + " {\n}\n";
    std::unique_ptr<Properties> chain = load(text);
    ASSERT_TRUE(chain);
    EXPECT_STREQ(chain->findNamespace("n199")->getText("v"), "0");
}

// Namespace n<i> inherits n<i-1> and adds one value: each line of a few
// dozen bytes copies everything before it, so the copies grow with the
// square of the file.
std::string chainedInheritance(int levels)
{
    std::string text = "n0 n0 {\n  v0 = 0\n}\n";
    for (int i = 1; i <= levels; ++i)
        text += "n" + std::to_string(i) + " n" + std::to_string(i) + " : n" + std::to_string(i - 1) +
                " {\n  v" + std::to_string(i) + " = 1\n}\n";
    return text;
}

TEST_F(PropertiesDeathTest, InheritanceWorkIsBoundedByTheFilesSize)
{
    // A short chain loads and copies what it says.
    std::unique_ptr<Properties> small = load(chainedInheritance(40));
    ASSERT_TRUE(small);
    EXPECT_STREQ(small->findNamespace("n40")->getText("v0"), "0");
    EXPECT_STREQ(small->findNamespace("n40")->getText("v39"), "1");

    // Longer ones ask for more copies and searches than 8 per byte of the
    // file (plus 1024) and are refused there, well below the absolute cap
    // of 100000 the shorter of them stays under: the work a file may cause
    // grows with its size, not with its square.
    for (int levels : {260, 300})
    {
        const std::string text = chainedInheritance(levels);
        const std::string path = write(text);
        const size_t budget = 1024 + 8 * text.size();
        EXPECT_EXIT(Properties::create(path.c_str()), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                    literal("inheritance copies or searches more than " + std::to_string(budget) +
                            " entries, more than its size allows."))
            << levels << " levels, " << text.size() << " bytes";
    }
}

TEST_F(PropertiesDeathTest, EmptyUrlAndUnreadableNumbersAreFatal)
{
    EXPECT_EXIT(
        Properties::create(""), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
        literal(
            "engine::Properties::create -- Attempting to create a Properties object from an empty URL!\n"));
    EXPECT_EXIT(Properties::create(nullptr), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                "empty URL");

    std::unique_ptr<Properties> p = load("word = abc\n");
    ASSERT_TRUE(p);
    EXPECT_EXIT(
        p->getInt("word"), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
        literal("engine::Properties::getInt -- Error attempting to parse property 'word' as an integer.\n"));
    EXPECT_EXIT(
        p->getFloat("word"), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
        literal("engine::Properties::getFloat -- Error attempting to parse property 'word' as a float.\n"));
}

} // namespace
