#include "framework/Effect.h"
#include "framework/Game.h"
#include "framework/Logger.h"
#include "framework/MaterialParameter.h"
#include "framework/RenderState.h"
#include "framework/VertexAttributeBinding.h"
#include "tests/support/FatalExit.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/TextFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using engine::Effect;
using engine::MaterialParameter;
using engine::Uniform;

namespace
{

namespace fs = std::filesystem;

const char* const PLAIN_VSH = "attribute vec3 a_position;\n"
                              "void main() { gl_Position = vec4(a_position, 1.0); }\n";
const char* const PLAIN_FSH = "uniform vec4 u_color;\n"
                              "void main() { gl_FragColor = u_color; }\n";

// A fixed folder (not a random one): death tests run again in a new process
// and must find the same files there.
fs::path shaderDir()
{
    return fs::path(DRAWDRILL_BINARY_DIR) / "tests" / "effect-shaders";
}

using testsupport::readFile;
using testsupport::writeFile;

// The whole message of a failed compile or link, piece by piece: the
// driver's log inside it runs over several lines, which '.' does not cross
// in GoogleTest's regular expressions on Windows. The length keeps the
// opening and the closing from overlapping.
::testing::Matcher<const std::string&> compilerMessage(const std::string& opening, const std::string& inLog,
                                                       const std::string& closing)
{
    return ::testing::AllOf(::testing::StartsWith(opening), ::testing::HasSubstr(inLog),
                            ::testing::EndsWith(closing),
                            ::testing::SizeIs(::testing::Ge(opening.size() + inLog.size() + closing.size())));
}

std::string warnings;
void captureWarning(engine::Logger::Level, const char* message)
{
    warnings += message;
}

struct EffectTest : testsupport::RenderFixture
{
    void SetUp() override
    {
        testsupport::RenderFixture::SetUp();
        // Paths in these tests are absolute.
        engine::FileSystem::setResourcePath("");
        fs::create_directories(shaderDir());
        warnings.clear();
        engine::Logger::set(engine::Logger::LEVEL_WARN, captureWarning);
    }
    void TearDown() override
    {
        engine::Logger::set(engine::Logger::LEVEL_WARN, nullptr);
        testsupport::RenderFixture::TearDown();
    }

    std::string write(const std::string& name, const std::string& text)
    {
        fs::path path = shaderDir() / name;
        writeFile(path, text);
        return path.generic_string();
    }
};

TEST_F(EffectTest, CacheSharesAnEffectPerPathsAndDefines)
{
    std::string vsh = write("cache.vert", PLAIN_VSH);
    std::string fsh = write("cache.frag", PLAIN_FSH);
    Effect* a = Effect::createFromFile(vsh.c_str(), fsh.c_str());
    Effect* b = Effect::createFromFile(vsh.c_str(), fsh.c_str());
    Effect* c = Effect::createFromFile(vsh.c_str(), fsh.c_str(), "EXTRA");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getRefCount(), 2u);
    EXPECT_NE(a, c);
    EXPECT_EQ(std::string(a->id()), vsh + ";" + fsh);
    EXPECT_EQ(std::string(c->id()), vsh + ";" + fsh + ";EXTRA");
    EXPECT_EQ(Effect::cachedCount(), 2u);
    a->drop();
    b->drop();
    c->drop();
    EXPECT_EQ(Effect::cachedCount(), 0u);
}

TEST_F(EffectTest, DefinesBecomeDefineLinesBeforeTheSource)
{
    // Each uniform exists only if its name was defined.
    const char* fsh = "#version 120\n"
                      "#ifdef A\nuniform float u_a;\n#else\nconst float u_a = 0.0;\n#endif\n"
                      "#ifdef B\nuniform float u_b;\n#else\nconst float u_b = 0.0;\n#endif\n"
                      "#ifdef C\nuniform float u_c;\n#else\nconst float u_c = 0.0;\n#endif\n"
                      "void main() { gl_FragColor = vec4(u_a, u_b, u_c, 1.0); }\n";
    Effect* effect = Effect::createFromSource(PLAIN_VSH, fsh, "A;;B;");
    EXPECT_NE(effect->uniform("u_a"), nullptr);
    EXPECT_NE(effect->uniform("u_b"), nullptr);
    EXPECT_EQ(effect->uniform("u_c"), nullptr);
    effect->drop();
}

TEST_F(EffectTest, ConfiguredShaderDefinesApplyToEveryShader)
{
    fs::path gameDir = shaderDir() / "game";
    writeFile(gameDir / "game.config", "graphics\n{\n    shaderDefines = A;B\n}\n");
    engine::FileSystem::setResourcePath((gameDir.generic_string() + "/").c_str());
    {
        engine::Game game;
        ASSERT_NE(game.gameConfig(), nullptr);
        const char* fsh = "#if defined(A) && defined(B) && defined(C)\nuniform vec4 u_all;\n#else\n"
                          "const vec4 u_all = vec4(0.0);\n#endif\n"
                          "void main() { gl_FragColor = u_all; }\n";
        Effect* effect = Effect::createFromSource(PLAIN_VSH, fsh, "C");
        EXPECT_NE(effect->uniform("u_all"), nullptr) << "A and B from the configuration, C from the caller";
        effect->drop();
    }
    engine::FileSystem::setResourcePath("");
}

TEST_F(EffectTest, IncludesAreReplacedRelativeToTheIncludingFile)
{
    write("inc/lib/inner.glsl", "uniform vec4 u_inner;\n");
    write("inc/common.glsl", "#include \"lib/inner.glsl\"\nuniform vec4 u_common;\n");
    std::string fsh = write("inc/main.frag", "#include  \"common.glsl\"\n"
                                             "void main() { gl_FragColor = u_common + u_inner; }\n");
    std::string vsh = write("inc/main.vert", PLAIN_VSH);
    Effect* effect = Effect::createFromFile(vsh.c_str(), fsh.c_str());
    EXPECT_NE(effect->uniform("u_common"), nullptr);
    EXPECT_NE(effect->uniform("u_inner"), nullptr);
    effect->drop();
}

TEST_F(EffectTest, BadIncludeLinesAreFatal)
{
    struct Case
    {
        const char* name;
        const char* source;
        const char* message;
    } cases[] = {
        {"trailing.frag", "#include \"common.glsl\nvoid main() {}\n", "missing trailing \"\\."},
        {"leading.frag", "#include common.glsl\"\nvoid main() {}\n", "missing leading \"\\."},
        {"missing.frag", "#include \"nowhere.glsl\"\nvoid main() {}\n", "invalid filepath\\."},
        {"self.frag", "#include \"self.frag\"\nvoid main() {}\n", "invalid filepath\\."},
    };
    std::string vsh = write("bad.vert", PLAIN_VSH);
    for (const Case& c : cases)
    {
        std::string fsh = write(c.name, c.source);
        std::string expected =
            "^engine::replaceIncludes -- Compile failed for shader '" + fsh + "' " + c.message + "\n$";
        EXPECT_EXIT(Effect::createFromFile(vsh.c_str(), fsh.c_str()),
                    ::testing::ExitedWithCode(testsupport::fatalExitStatus), expected)
            << c.name;
    }
}

TEST_F(EffectTest, CompileFailureLeavesTheSourceInAnErrFile)
{
    std::string vsh = write("broken.vert", "#include \"part.glsl\"\nvoid main() { gl_Position = nope; }\n");
    write("part.glsl", "attribute vec3 a_position;\n");
    std::string fsh = write("fine.frag", PLAIN_FSH);
    fs::remove(vsh + ".err");
    EXPECT_EXIT(Effect::createFromFile(vsh.c_str(), fsh.c_str()),
                ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                compilerMessage("engine::Effect::createFromSource -- Compile failed for vertex shader '" +
                                    vsh + "' with error '",
                                "nope", "'.\n"));
    EXPECT_EQ(readFile(vsh + ".err"),
              "attribute vec3 a_position;\n\nvoid main() { gl_Position = nope; }\n\n");

    std::string badFsh = write("broken.frag", "void main() { gl_FragColor = nope; }\n");
    std::string goodVsh = write("fine.vert", PLAIN_VSH);
    EXPECT_EXIT(Effect::createFromFile(goodVsh.c_str(), badFsh.c_str()),
                ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                compilerMessage("engine::Effect::createFromSource -- Compile failed for fragment shader (" +
                                    badFsh + "): ",
                                "nope", "\n"));
    EXPECT_TRUE(fs::exists(badFsh + ".err"));
}

TEST_F(EffectTest, ALargeBrokenShaderLeavesOnlyTheStartOfItsSourceAndItsLog)
{
    // Near a megabyte of damage: one complaint per line from the compiler.
    std::string text;
    while (text.size() < 900u * 1024u)
        text += "this line is not GLSL at all;\n";
    std::string vsh = write("damaged.vert", text);
    std::string fsh = write("plain.frag", PLAIN_FSH);
    fs::remove(vsh + ".err");
    EXPECT_EXIT(Effect::createFromFile(vsh.c_str(), fsh.c_str()),
                ::testing::ExitedWithCode(testsupport::fatalExitStatus), "Compile failed for vertex shader");
    // No ASSERT here: a death test that runs in a new run of the test
    // (Windows) passes the lines before it there too, without the dump.
    EXPECT_EQ(readFile(vsh + ".err"), text.substr(0, 64u * 1024u))
        << "the .err dump keeps the first 64 KiB only";

    // Past the bound of its kind the file is not read at all.
    std::string huge = write("huge.vert", text + text);
    EXPECT_EXIT(Effect::createFromFile(huge.c_str(), fsh.c_str()),
                ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                "Failed to load file: .*huge\\.vert \\(it is larger than 1048576 bytes");
    EXPECT_FALSE(fs::exists(huge + ".err"));
}

TEST_F(EffectTest, FailuresWithoutPathsNameTheSourceOrNull)
{
    EXPECT_EXIT(
        Effect::createFromSource("void main() { gl_Position = nope; }", PLAIN_FSH),
        ::testing::ExitedWithCode(testsupport::fatalExitStatus),
        compilerMessage("engine::Effect::createFromSource -- Compile failed for vertex shader 'void main() { "
                        "gl_Position = nope; }\n' with error '",
                        "", "'.\n"));
    // The fragment shader reads a varying the vertex shader never writes.
    const char* fsh = "varying vec4 v_missing; void main() { gl_FragColor = v_missing; }";
    const char* vsh = "void main() { gl_Position = vec4(0.0); }";
    EXPECT_EXIT(Effect::createFromSource(vsh, fsh), ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                compilerMessage("engine::Effect::createFromSource -- Linking program failed (NULL,NULL): ",
                                "v_missing", "\n"));
}

TEST_F(EffectTest, MissingShaderFileIsFatalNamingBoth)
{
    std::string vsh = write("exists.vert", PLAIN_VSH);
    std::string fsh = (shaderDir() / "absent.frag").generic_string();
    EXPECT_EXIT(Effect::createFromFile(vsh.c_str(), fsh.c_str()),
                ::testing::ExitedWithCode(testsupport::fatalExitStatus),
                "^engine::Effect::createFromFile -- Failed to create effect from shaders '" + vsh + "', '" +
                    fsh + "'\\.\n$");
}

TEST_F(EffectTest, UniformsAndSamplerUnitsAreRecorded)
{
    const char* fsh =
        "uniform sampler2D u_first;\n"
        "uniform samplerCube u_cube;\n"
        "uniform sampler2D u_many[3];\n"
        "uniform vec4 u_tint;\n"
        "void main() {\n"
        "  gl_FragColor = u_tint * texture2D(u_first, vec2(0.0)) * textureCube(u_cube, vec3(1.0))\n"
        "      * texture2D(u_many[0], vec2(0.0)) * texture2D(u_many[1], vec2(0.0))\n"
        "      * texture2D(u_many[2], vec2(0.0));\n"
        "}\n";
    Effect* effect = Effect::createFromSource(PLAIN_VSH, fsh);
    ASSERT_EQ(effect->uniformCount(), 4u);
    ASSERT_NE(effect->uniform("u_many"), nullptr) << "array names lose their [0]";
    EXPECT_EQ(effect->uniform("u_many[0]"), nullptr);
    EXPECT_EQ(effect->uniform("u_tint")->textureUnit(), 0u);
    EXPECT_EQ(effect->uniform("u_cube")->type(), static_cast<GLenum>(GL_SAMPLER_CUBE));

    // Units count up in the program's own listing order, arrays taking one per element.
    unsigned next = 0;
    std::set<unsigned> units;
    for (unsigned i = 0; i < effect->uniformCount(); ++i)
    {
        Uniform* u = effect->uniform(i);
        if (u->type() != GL_SAMPLER_2D && u->type() != GL_SAMPLER_CUBE)
            continue;
        EXPECT_EQ(u->textureUnit(), next) << u->name();
        next += u->name() == "u_many" ? 3 : 1;
        EXPECT_EQ(u->effect(), effect);
    }
    EXPECT_EQ(next, 5u);
    EXPECT_GE(effect->attribute("a_position"), 0);
    EXPECT_EQ(effect->attribute("a_normal"), -1);
    effect->drop();
}

TEST_F(EffectTest, ParameterValuesReachTheProgram)
{
    Effect* effect = Effect::createFromSource(PLAIN_VSH, PLAIN_FSH);
    effect->bind();
    EXPECT_EQ(Effect::currentEffect(), effect);
    Uniform* color = effect->uniform("u_color");
    ASSERT_NE(color, nullptr);
    effect->setUniformValue(color, engine::Vector4(0.25f, 0.5f, 0.75f, 1.0f));
    GLfloat read[4] = {};
    glGetUniformfv(effect->program(), color->location(), read);
    EXPECT_FLOAT_EQ(read[0], 0.25f);
    EXPECT_FLOAT_EQ(read[2], 0.75f);
    effect->drop();
    EXPECT_EQ(Effect::currentEffect(), nullptr);
}

// A stand-in object whose getter a method-bound parameter calls each bind.
struct Tinter
{
    engine::Vector4 tint{0, 0, 0, 1};
    int calls = 0;
    engine::Vector4 value() const
    {
        ++const_cast<Tinter*>(this)->calls;
        return tint;
    }
};

TEST_F(EffectTest, MaterialParameterBindsItsValueAndWarnsOnce)
{
    Effect* effect = Effect::createFromSource(PLAIN_VSH, PLAIN_FSH);
    effect->bind();
    // A RenderState owns its parameters.
    struct Holder : engine::RenderState
    {
    };
    auto* state = new Holder();
    MaterialParameter* missing = state->parameterNamed("u_optimisedAway");
    missing->setValue(1.0f);
    MaterialParameter* unset = state->parameterNamed("u_color");
    EXPECT_EQ(state->parameterNamed("u_color"), unset);
    EXPECT_EQ(state->parameterCount(), 2u);

    for (int frame = 0; frame < 3; ++frame)
    {
        missing->bind(effect);
        unset->bind(effect);
    }
    EXPECT_EQ(warnings,
              "engine::MaterialParameter::bind -- Material parameter for uniform 'u_optimisedAway' not "
              "found in effect: ''.\n"
              "engine::MaterialParameter::bind -- Material parameter value not set for: 'u_color' in "
              "effect: ''.\n");

    Tinter tinter;
    tinter.tint = engine::Vector4(0.5f, 0.25f, 0, 1);
    unset->bindValue(&tinter, &Tinter::value);
    unset->bind(effect);
    tinter.tint = engine::Vector4(1, 0, 0, 1);
    unset->bind(effect);
    EXPECT_EQ(tinter.calls, 2);
    GLfloat read[4] = {};
    glGetUniformfv(effect->program(), effect->uniform("u_color")->location(), read);
    EXPECT_FLOAT_EQ(read[0], 1.0f);
    EXPECT_FLOAT_EQ(read[1], 0.0f);

    state->drop();
    effect->drop();
}

TEST_F(EffectTest, SamplerParameterHoldsAReferenceAndBindsItsUnit)
{
    const char* fsh =
        "uniform sampler2D u_a; uniform sampler2D u_b;\n"
        "void main() { gl_FragColor = texture2D(u_a, vec2(0.0)) + texture2D(u_b, vec2(0.0)); }\n";
    Effect* effect = Effect::createFromSource(PLAIN_VSH, fsh);
    effect->bind();
    const unsigned char px[4] = {1, 2, 3, 4};
    engine::Texture* texture = engine::Texture::create(engine::Texture::RGBA, 1, 1, px);
    engine::Texture::Sampler* sampler = engine::Texture::Sampler::create(texture);
    struct Holder : engine::RenderState
    {
    };
    auto* state = new Holder();
    MaterialParameter* b = state->parameterNamed("u_b");
    b->setValue(sampler);
    EXPECT_EQ(sampler->getRefCount(), 2u);
    b->setValue(sampler); // the same sampler again keeps exactly one reference
    EXPECT_EQ(sampler->getRefCount(), 2u);
    b->bind(effect);

    Uniform* ub = effect->uniform("u_b");
    GLint unit = -1;
    glGetUniformiv(effect->program(), ub->location(), &unit);
    EXPECT_EQ(unit, static_cast<GLint>(ub->textureUnit()));
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE0 + ub->textureUnit());
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture->handle());
    glActiveTexture(GL_TEXTURE0);

    state->drop();
    EXPECT_EQ(sampler->getRefCount(), 1u);
    sampler->drop();
    texture->drop();
    effect->drop();
}

TEST_F(EffectTest, VertexAttributesAreMatchedByName)
{
    const char* vsh =
        "attribute vec3 a_position; attribute vec2 a_texCoord0; attribute vec4 a_color;\n"
        "varying vec4 v; void main() { v = a_color * a_texCoord0.x; gl_Position = vec4(a_position, 1.0); }";
    const char* fsh = "varying vec4 v; void main() { gl_FragColor = v; }";
    Effect* effect = Effect::createFromSource(vsh, fsh);
    const engine::VertexFormat::Element elements[] = {{engine::VertexFormat::POSITION, 3},
                                                      {engine::VertexFormat::NORMAL, 3},
                                                      {engine::VertexFormat::TEXCOORD0, 2},
                                                      {engine::VertexFormat::COLOR, 4}};
    engine::VertexFormat format(elements, 4);
    EXPECT_EQ(format.vertexSize(), 12u * sizeof(float));
    float vertices[12 * 2] = {};
    engine::VertexAttributeBinding* binding =
        engine::VertexAttributeBinding::create(format, vertices, effect);
    // The normal has no attribute and is skipped; the texture coordinate
    // falls back to "a_texCoord0".
    EXPECT_EQ(binding->boundCount(), 3u);

    binding->bind();
    GLint location = effect->attribute("a_texCoord0");
    GLint enabled = 0, size = 0, stride = 0;
    void* pointer = nullptr;
    glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexAttribPointerv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(stride, static_cast<GLint>(12 * sizeof(float)));
    EXPECT_EQ(pointer, static_cast<void*>(vertices + 6));
    binding->unbind();
    glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
    binding->drop();
    effect->drop();
}

} // namespace
