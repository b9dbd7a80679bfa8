#include "framework/Properties.h"

#include "framework/FileSystem.h"
#include "framework/Logger.h"
#include "framework/Stream.h"
#include "os/ReadLimits.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

// Sections: [helpers] [reading a file] [inheritance] [lookups and values] [parsers]

namespace engine
{

// [helpers] ----------------------------------------------------------------

namespace
{
// Lines are read in pieces of this many characters, line break included.
constexpr int MAX_LINE = 2047;

// Real configuration files nest a few levels; a hostile one could nest until
// the reader's recursion overflows the stack.
constexpr int MAX_NESTING = 100;

// Inheritance copies whole namespaces, and namespaces that inherit from
// namespaces that inherit can double the tree at every step; every parent is
// also searched for through the whole scope. The entries copied or searched
// are held to a few per byte of the file (and never more than the cap), so
// the work stays in proportion to the input: a short hostile file cannot
// take seconds and hundreds of megabytes. Real files copy far less.
constexpr size_t INHERITANCE_WORK_PER_BYTE = 8;
constexpr size_t INHERITANCE_WORK_FLOOR = 1024;
constexpr size_t MAX_INHERITANCE_WORK = 100000;

size_t inheritanceBudget(size_t fileBytes)
{
    const size_t perByte =
        fileBytes > MAX_INHERITANCE_WORK ? MAX_INHERITANCE_WORK : INHERITANCE_WORK_PER_BYTE * fileBytes;
    return std::min(MAX_INHERITANCE_WORK, INHERITANCE_WORK_FLOOR + perByte);
}

// The file being read, for messages that name the file and the line; only
// the main thread reads properties files.
struct ReadingFile
{
    const char* name = "";
    Stream* stream = nullptr;
} reading;

std::string withoutLineEnd(const char* line)
{
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// "game.config, line 4": the line that starts at position, counted from
// the file's start (error path only, so the second pass costs nothing).
std::string whereIs(long int position)
{
    std::string where = reading.name;
    if (reading.stream == nullptr || position < 0 || !reading.stream->seek(0, SEEK_SET))
        return where;
    long int line = 1;
    char c = 0;
    for (long int i = 0; i < position && reading.stream->read(&c, 1, 1) == 1; ++i)
        if (c == '\n')
            ++line;
    return where + ", line " + std::to_string(line);
}

// A parent is resolved before its heir, recursively; a file listing a long
// chain heir-first would otherwise recurse once per link.
constexpr int MAX_INHERITANCE_CHAIN = 256;

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string trim(const char* begin, const char* end)
{
    while (begin < end && isSpace(*begin))
        ++begin;
    while (end > begin && isSpace(end[-1]))
        --end;
    return std::string(begin, end);
}

std::string trim(const char* text)
{
    return trim(text, text + std::strlen(text));
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The text between "${" and "}" when the whole name has that form.
bool variableName(const char* text, std::string* name)
{
    if (text == nullptr)
        return false;
    size_t length = std::strlen(text);
    if (length < 4 || text[0] != '$' || text[1] != '{' || text[length - 1] != '}')
        return false;
    if (name != nullptr)
        name->assign(text + 2, length - 3);
    return true;
}

// strtok's rules without its hidden state: skips leading delimiters, returns
// the token up to the next delimiter (which it consumes) and leaves cursor
// after it; nullptr once nothing but delimiters remain.
char* nextToken(char*& cursor, const char* delimiters)
{
    if (cursor == nullptr)
        return nullptr;
    cursor += std::strspn(cursor, delimiters);
    if (*cursor == '\0')
    {
        cursor = nullptr;
        return nullptr;
    }
    char* token = cursor;
    cursor += std::strcspn(cursor, delimiters);
    if (*cursor != '\0')
        *cursor++ = '\0';
    else
        cursor = nullptr;
    return token;
}
} // namespace

struct Properties::Resolution
{
    // Namespaces replaced during the pass are parked here, not deleted,
    // because a resolution further up the call chain may still be working
    // inside one of them.
    std::vector<Properties*> graveyard;
    size_t work = 0; // entries copied and namespaces searched so far
    size_t budget = MAX_INHERITANCE_WORK;
    int chain = 0; // parents being resolved for an heir, innermost last

    ~Resolution()
    {
        for (Properties* replaced : graveyard)
            delete replaced;
    }
};

// [reading a file] ---------------------------------------------------------

Properties::Properties() = default;

Properties::~Properties()
{
    for (Properties* child : namespaces_)
        delete child;
}

Properties* Properties::create(const char* url)
{
    if (url == nullptr || url[0] == '\0')
        ENGINE_ERROR("Attempting to create a Properties object from an empty URL!");

    std::string fileName(url);
    std::vector<std::string> namespacePath;
    size_t hash = fileName.rfind('#');
    if (hash != std::string::npos)
    {
        std::string path = fileName.substr(hash + 1);
        fileName.erase(hash);
        size_t start = 0;
        while (start <= path.size())
        {
            size_t slash = path.find('/', start);
            if (slash == std::string::npos)
                slash = path.size();
            if (slash > start)
                namespacePath.push_back(path.substr(start, slash - start));
            start = slash + 1;
        }
    }

    std::string reason;
    std::unique_ptr<Stream> stream(
        FileSystem::openStream(fileName.c_str(), FileSystem::READ, os::propertiesFileLimit, &reason));
    if (!stream)
    {
        // An absent file is the ordinary case (no configuration); anything
        // else says what is wrong with it.
        if (reason.empty())
            ENGINE_WARN("Failed to open file '%s'.", fileName.c_str());
        else
            ENGINE_WARN("Failed to open file '%s': it %s.", fileName.c_str(), reason.c_str());
        return nullptr;
    }

    // Cleared on every way out, also the fuzz targets' exception from a
    // fatal error, so no later message quotes a stream that is gone.
    struct Reading
    {
        Reading(const char* name, Stream* stream) { reading = ReadingFile{name, stream}; }
        ~Reading() { reading = ReadingFile(); }
    } current(fileName.c_str(), stream.get());
    std::unique_ptr<Properties> top(new Properties());
    top->readProperties(stream.get());
    {
        Resolution resolution;
        resolution.budget = inheritanceBudget(stream->length());
        top->resolveInheritance(resolution);
    }
    stream->close();

    Properties* result = getPropertiesFromNamespacePath(top.get(), namespacePath);
    if (result == nullptr)
    {
        ENGINE_WARN("Failed to load properties from url '%s'.", url);
        return nullptr;
    }
    if (result == top.get())
        result = top.release();
    else
        result = result->deepCopy();
    result->directoryPath_ = FileSystem::directoryPart(fileName.c_str());
    result->resetCursors();
    return result;
}

Properties* getPropertiesFromNamespacePath(Properties* properties, const std::vector<std::string>& path)
{
    if (properties == nullptr)
        return nullptr;
    Properties* current = properties;
    for (const std::string& id : path)
    {
        Properties* next = nullptr;
        for (Properties* child : current->namespaces_)
        {
            if (child->id_ == id)
            {
                next = child;
                break;
            }
        }
        if (next == nullptr)
        {
            ENGINE_WARN("Failed to load properties object from url.");
            return nullptr;
        }
        current = next;
    }
    return current;
}

void Properties::skipWhiteSpace(Stream* stream)
{
    while (!stream->eof())
    {
        char c = 0;
        if (stream->read(&c, 1, 1) != 1)
            return;
        if (!isSpace(c))
        {
            // Step back so the caller reads this character again.
            if (!stream->seek(-1, SEEK_CUR))
                ENGINE_ERROR("Failed to seek backwards one character after skipping whitespace.");
            return;
        }
    }
}

void Properties::readProperties(Stream* stream)
{
    // On the heap: each nesting level has its own line, and the levels recurse.
    std::unique_ptr<char[]> buffer(new char[MAX_LINE + 1]);
    char* line = buffer.get();
    bool inComment = false;

    for (;;)
    {
        skipWhiteSpace(stream);
        if (stream->eof())
            return;

        long int lineStart = stream->position();
        if (stream->readLine(line, MAX_LINE + 1) == nullptr)
            ENGINE_ERROR("Error reading line from file %s.", whereIs(lineStart).c_str());

        if (inComment)
        {
            if (startsWith(line, "*/"))
                inComment = false;
            else
            {
                std::string text = trim(line);
                if (text.size() >= 2 && text.compare(text.size() - 2, 2, "*/") == 0)
                    inComment = false;
            }
            continue;
        }
        if (startsWith(line, "/*"))
        {
            inComment = true;
            continue;
        }
        if (startsWith(line, "//"))
            continue;

        if (std::strchr(line, '=') != nullptr)
        {
            char* cursor = line;
            char* nameToken = nextToken(cursor, "=");
            if (nameToken == nullptr)
                ENGINE_ERROR("Error parsing properties file %s: attribute without name.",
                             whereIs(lineStart).c_str());
            std::string name = trim(nameToken);
            // Everything after the '=' that ended the name, further '=' included.
            char* valueToken = nextToken(cursor, "");
            if (valueToken == nullptr)
                ENGINE_ERROR("Error parsing properties file %s: attribute with name ('%s') but no value.",
                             whereIs(lineStart).c_str(), name.c_str());
            std::string value = trim(valueToken);

            std::string variable;
            if (variableName(name.c_str(), &variable))
                defineVariable(variable.c_str(), value.c_str());
            else
                properties_.push_back(Property{name, value});
            continue;
        }

        // A namespace header, a closing line or a value line without '='.
        bool hasOpen = std::strchr(line, '{') != nullptr;
        bool hasColon = std::strchr(line, ':') != nullptr;
        const char* firstClose = std::strchr(line, '}');
        const char* lastNonWhite = nullptr;
        for (const char* c = line; *c != '\0'; ++c)
            if (!isSpace(*c))
                lastNonWhite = c;
        long int closeOffset = firstClose != nullptr ? static_cast<long int>(firstClose - line) : -1;
        bool closesOnSameLine = firstClose != nullptr && firstClose == lastNonWhite;

        char* cursor = line;
        // The first word ends at the first blank or '{'; a line that starts
        // with '{' (a stray one, not after a header) has none.
        char* nameToken = line[0] == '{' ? nullptr : nextToken(cursor, " \t\r\n{");
        std::string name = nameToken != nullptr ? trim(nameToken) : std::string();
        if (nameToken == nullptr || name.empty())
            ENGINE_ERROR("Error parsing properties file %s: failed to determine a valid token for line '%s'.",
                         whereIs(lineStart).c_str(), withoutLineEnd(line).c_str());
        if (name[0] == '}')
            return;

        char* idToken = nextToken(cursor, ":{");
        std::string id = idToken != nullptr ? trim(idToken) : std::string();
        std::string parentId;
        if (hasColon)
        {
            char* parentToken = nextToken(cursor, "{");
            if (parentToken != nullptr)
                parentId = trim(parentToken);
        }

        bool opensNamespace = hasOpen;
        if (!opensNamespace)
        {
            // The '{' may stand on a later line of its own.
            skipWhiteSpace(stream);
            char next = 0;
            if (stream->read(&next, 1, 1) == 1)
            {
                if (next == '{')
                    opensNamespace = true;
                else if (!stream->seek(-1, SEEK_CUR))
                    ENGINE_ERROR(
                        "Failed to seek backwards a single character after testing if the next line starts "
                        "with '{'.");
            }
        }
        if (!opensNamespace)
        {
            properties_.push_back(Property{name, id});
            continue;
        }

        if (depth_ >= MAX_NESTING)
            ENGINE_ERROR("Error parsing properties file %s: namespaces nested deeper than %d levels.",
                         whereIs(lineStart).c_str(), MAX_NESTING);

        Properties* child = new Properties();
        child->namespace_ = name;
        child->id_ = id;
        child->parentId_ = parentId;
        child->parent_ = this;
        child->depth_ = depth_ + 1;
        namespaces_.push_back(child);

        if (hasOpen && closesOnSameLine)
        {
            // 'name {}': the child must see that '}' as its closing line.
            if (lineStart < 0 || !stream->seek(lineStart + closeOffset, SEEK_SET))
                ENGINE_ERROR("Failed to seek back to before a '}' character in properties file.");
            child->readProperties(stream);
            // Resume right after the '}' so nothing of the following line is lost.
            if (!stream->seek(lineStart + closeOffset + 1, SEEK_SET))
                ENGINE_ERROR("Failed to seek to immediately after a '}' character in properties file.");
        }
        else
        {
            child->readProperties(stream);
        }
    }
}

// [inheritance] ------------------------------------------------------------

void Properties::resolveInheritance(Resolution& resolution)
{
    // By index: resolving one child never replaces this namespace's own list,
    // because this namespace is marked as in progress while it runs.
    for (size_t i = 0; i < namespaces_.size(); ++i)
        resolveInheritanceOf(namespaces_[i], resolution);
    resetCursors();
}

void Properties::resolveInheritanceOf(Properties* derived, Resolution& resolution)
{
    if (derived->resolved_ || derived->resolving_)
        return;
    derived->resolving_ = true;

    if (!derived->parentId_.empty())
    {
        Properties* parent = findById(derived->parentId_, resolution.work);
        if (resolution.work > resolution.budget)
            ENGINE_ERROR("Error parsing properties file %s: inheritance copies or searches more than %u "
                         "entries, more than its size allows.",
                         reading.name, static_cast<unsigned int>(resolution.budget));
        // A parent still being resolved is part of a cycle (including a
        // namespace naming itself); it is treated as not found.
        if (parent != nullptr && !parent->resolving_)
        {
            if (++resolution.chain > MAX_INHERITANCE_CHAIN)
                ENGINE_ERROR("Error parsing properties file %s: inheritance chained deeper than %d levels.",
                             reading.name, MAX_INHERITANCE_CHAIN);
            resolveInheritanceOf(parent, resolution);
            --resolution.chain;

            resolution.work += parent->entryCount() + derived->entryCount();
            if (resolution.work > resolution.budget)
                ENGINE_ERROR("Error parsing properties file %s: inheritance copies or searches more than %u "
                             "entries, more than its size allows.",
                             reading.name, static_cast<unsigned int>(resolution.budget));

            Properties overrides;
            overrides.copyContentsFrom(*derived);
            // The parent may lie inside derived, so copy it before derived's
            // contents go.
            Properties base;
            base.copyContentsFrom(*parent);
            resolution.graveyard.insert(resolution.graveyard.end(), derived->namespaces_.begin(),
                                        derived->namespaces_.end());
            derived->properties_ = std::move(base.properties_);
            derived->namespaces_ = std::move(base.namespaces_);
            base.namespaces_.clear();
            for (Properties* child : derived->namespaces_)
                child->parent_ = derived;
            derived->mergeWith(overrides);
        }
    }

    derived->resolveInheritance(resolution);
    derived->resolving_ = false;
    derived->resolved_ = true;
}

void Properties::copyContentsFrom(const Properties& source)
{
    for (Properties* child : namespaces_)
        delete child;
    namespaces_.clear();
    properties_ = source.properties_;
    for (const Properties* child : source.namespaces_)
    {
        Properties* copy = child->deepCopy();
        copy->parent_ = this;
        namespaces_.push_back(copy);
    }
    resetCursors();
}

void Properties::mergeWith(const Properties& overrides)
{
    // setText's rule (the first of a name takes the value, a new name is
    // appended) through an index, as both lists can be long.
    std::unordered_map<std::string, size_t> first;
    for (size_t i = 0; i < properties_.size(); ++i)
        first.emplace(properties_[i].name, i);
    for (const Property& property : overrides.properties_)
    {
        auto found = first.find(property.name);
        if (found != first.end())
            properties_[found->second].value = property.value;
        else
        {
            first.emplace(property.name, properties_.size());
            properties_.push_back(property);
        }
    }

    for (const Properties* override : overrides.namespaces_)
    {
        Properties* match = nullptr;
        for (Properties* child : namespaces_)
        {
            if (child->namespace_ == override->namespace_ && child->id_ == override->id_)
            {
                match = child;
                break;
            }
        }
        if (match != nullptr)
            match->mergeWith(*override);
        else
        {
            Properties* copy = override->deepCopy();
            copy->parent_ = this;
            namespaces_.push_back(copy);
        }
    }
    resetCursors();
}

Properties* Properties::findById(const std::string& id, size_t& visited) const
{
    // findNamespace's depth-first order, counting each namespace looked at.
    for (Properties* child : namespaces_)
    {
        ++visited;
        if (child->id_ == id)
            return child;
        Properties* found = child->findById(id, visited);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

size_t Properties::entryCount() const
{
    size_t count = 1 + properties_.size();
    for (const Properties* child : namespaces_)
        count += child->entryCount();
    return count;
}

Properties* Properties::deepCopy() const
{
    Properties* copy = new Properties();
    copy->namespace_ = namespace_;
    copy->id_ = id_;
    copy->parentId_ = parentId_;
    copy->properties_ = properties_;
    copy->directoryPath_ = directoryPath_;
    for (const Properties* child : namespaces_)
    {
        Properties* childCopy = child->deepCopy();
        childCopy->parent_ = copy;
        copy->namespaces_.push_back(childCopy);
    }
    return copy;
}

// [lookups and values] -----------------------------------------------------

Properties* Properties::nextChild()
{
    std::ptrdiff_t size = static_cast<std::ptrdiff_t>(namespaces_.size());
    namespacesCursor_ = namespacesCursor_ >= size ? 0 : namespacesCursor_ + 1;
    if (namespacesCursor_ >= size)
    {
        namespacesCursor_ = size;
        return nullptr;
    }
    return namespaces_[static_cast<size_t>(namespacesCursor_)];
}

const char* Properties::nextKey()
{
    std::ptrdiff_t size = static_cast<std::ptrdiff_t>(properties_.size());
    propertiesCursor_ = propertiesCursor_ >= size ? 0 : propertiesCursor_ + 1;
    if (propertiesCursor_ >= size)
    {
        propertiesCursor_ = size;
        return nullptr;
    }
    return properties_[static_cast<size_t>(propertiesCursor_)].name.c_str();
}

void Properties::resetCursors()
{
    propertiesCursor_ = -1;
    namespacesCursor_ = -1;
}

Properties* Properties::findNamespace(const char* id, bool searchNames, bool recurse) const
{
    if (id == nullptr)
        return nullptr;
    for (Properties* child : namespaces_)
    {
        const std::string& key = searchNames ? child->namespace_ : child->id_;
        if (key == id)
            return child;
        if (recurse)
        {
            Properties* found = child->findNamespace(id, searchNames, true);
            if (found != nullptr)
                return found;
        }
    }
    return nullptr;
}

const Properties::Property* Properties::findProperty(const char* name) const
{
    if (name == nullptr)
        return currentProperty();
    for (const Property& property : properties_)
        if (property.name == name)
            return &property;
    return nullptr;
}

const Properties::Property* Properties::currentProperty() const
{
    if (propertiesCursor_ < 0 || propertiesCursor_ >= static_cast<std::ptrdiff_t>(properties_.size()))
        return nullptr;
    return &properties_[static_cast<size_t>(propertiesCursor_)];
}

bool Properties::hasKey(const char* name) const
{
    return name != nullptr && findProperty(name) != nullptr;
}

const char* Properties::getText(const char* name, const char* defaultValue) const
{
    std::string variable;
    if (variableName(name, &variable))
        return lookupVariable(variable.c_str(), defaultValue);

    const Property* property = findProperty(name);
    if (property == nullptr)
        return defaultValue;
    if (variableName(property->value.c_str(), &variable))
        return lookupVariable(variable.c_str(), defaultValue);
    return property->value.c_str();
}

bool Properties::getFlag(const char* name, bool defaultValue) const
{
    const char* value = getText(name);
    if (value == nullptr)
        return defaultValue;
    return std::strcmp(value, "true") == 0;
}

int Properties::getInt(const char* name) const
{
    const char* value = getText(name);
    if (value == nullptr)
        return 0;
    // strtol reads what "%d" reads, but clamps an out-of-range number instead
    // of leaving it undefined.
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(value, &end, 10);
    if (end == value)
    {
        const Property* property = findProperty(name);
        ENGINE_ERROR("Error attempting to parse property '%s' as an integer.",
                     property != nullptr ? property->name.c_str() : (name != nullptr ? name : ""));
    }
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

float Properties::getFloat(const char* name) const
{
    const char* value = getText(name);
    if (value == nullptr)
        return 0.0f;
    char* end = nullptr;
    float number = std::strtof(value, &end);
    if (end == value)
    {
        const Property* property = findProperty(name);
        ENGINE_ERROR("Error attempting to parse property '%s' as a float.",
                     property != nullptr ? property->name.c_str() : (name != nullptr ? name : ""));
    }
    return number;
}

bool Properties::getVec3(const char* name, Vector3* out) const
{
    return parseVector3(getText(name), out);
}

bool Properties::getVec4(const char* name, Vector4* out) const
{
    return parseVector4(getText(name), out);
}

bool Properties::getRgba(const char* name, Vector4* out) const
{
    return parseColor(getText(name), out);
}

bool Properties::getFilePath(const char* name, std::string* path) const
{
    const char* value = getText(name);
    if (value == nullptr || path == nullptr)
        return false;
    if (FileSystem::pathExists(value))
    {
        *path = value;
        return true;
    }
    for (const Properties* scope = this; scope != nullptr; scope = scope->parent_)
    {
        if (scope->directoryPath_.empty())
            continue;
        std::string candidate = scope->directoryPath_ + value;
        if (FileSystem::pathExists(candidate.c_str()))
        {
            *path = candidate;
            return true;
        }
    }
    return false;
}

bool Properties::setText(const char* name, const char* value)
{
    // Copied first: value may point into this very list.
    std::string text = value != nullptr ? value : "";
    if (name == nullptr)
    {
        Property* current = const_cast<Property*>(currentProperty());
        if (current == nullptr)
            return false;
        current->value = text;
        return true;
    }
    for (Property& property : properties_)
    {
        if (property.name == name)
        {
            property.value = text;
            return true;
        }
    }
    properties_.push_back(Property{name, text});
    return true;
}

const char* Properties::lookupVariable(const char* name, const char* defaultValue) const
{
    if (name == nullptr)
        return defaultValue;
    for (const Properties* scope = this; scope != nullptr; scope = scope->parent_)
        if (scope->variables_)
            for (const Property& variable : *scope->variables_)
                if (variable.name == name)
                    return variable.value.c_str();
    return defaultValue;
}

void Properties::defineVariable(const char* name, const char* value)
{
    if (name == nullptr)
        return;
    std::string text = value != nullptr ? value : "";
    for (Properties* scope = this; scope != nullptr; scope = scope->parent_)
    {
        if (!scope->variables_)
            continue;
        for (Property& variable : *scope->variables_)
        {
            if (variable.name == name)
            {
                variable.value = text;
                return;
            }
        }
    }
    if (!variables_)
        variables_.reset(new std::deque<Property>());
    variables_->push_back(Property{name, text});
}

// [parsers] ----------------------------------------------------------------

bool Properties::parseVector3(const char* str, Vector3* out)
{
    Vector3 result;
    if (str != nullptr)
    {
        if (std::sscanf(str, "%f,%f,%f", &result.x, &result.y, &result.z) == 3)
        {
            if (out != nullptr)
                *out = result;
            return true;
        }
        ENGINE_WARN("Error attempting to parse property as a three-dimensional vector: %s", str);
    }
    if (out != nullptr)
        *out = Vector3();
    return false;
}

bool Properties::parseVector4(const char* str, Vector4* out)
{
    Vector4 result;
    if (str != nullptr)
    {
        if (std::sscanf(str, "%f,%f,%f,%f", &result.x, &result.y, &result.z, &result.w) == 4)
        {
            if (out != nullptr)
                *out = result;
            return true;
        }
        ENGINE_WARN("Error attempting to parse property as a four-dimensional vector: %s", str);
    }
    if (out != nullptr)
        *out = Vector4();
    return false;
}

bool Properties::parseColor(const char* str, Vector4* out)
{
    if (str != nullptr)
    {
        if (std::strlen(str) != 9 || str[0] != '#')
        {
            ENGINE_WARN(
                "Error attempting to parse property as an RGBA color (not specified as a color string): %s",
                str);
        }
        else
        {
            // All eight must be digits: "%x" alone would stop at a stray
            // character and give a different colour without complaint.
            bool digits = true;
            for (int i = 1; i < 9; ++i)
                digits = digits && std::isxdigit(static_cast<unsigned char>(str[i])) != 0;
            unsigned int color = 0;
            if (digits && std::sscanf(str + 1, "%x", &color) == 1)
            {
                if (out != nullptr)
                    *out = Vector4::fromColor(color);
                return true;
            }
            ENGINE_WARN("Error attempting to parse property as an RGBA color: %s", str);
        }
    }
    if (out != nullptr)
        *out = Vector4::zero();
    return false;
}

} // namespace engine
