#include "framework/Effect.h"

#include "framework/FileSystem.h"
#include "framework/GLCalls.h"
#include "framework/Game.h"
#include "framework/Logger.h"
#include "framework/Properties.h"
#include "framework/Stream.h"

#include "os/Files.h"
#include "os/ReadLimits.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine
{

namespace
{

// Effects by cache key; no references of their own.
std::map<std::string, Effect*>& effectCache()
{
    static std::map<std::string, Effect*> cache;
    return cache;
}

Effect* currentEffect_ = nullptr;

// A self-including shader would otherwise recurse until the stack runs out.
constexpr int MAX_INCLUDE_DEPTH = 16;

} // namespace

// The defines every shader of the game gets, from the configuration's
// "graphics" namespace ("shaderDefines"). Empty when there is no game yet.
std::string configuredShaderDefines();

// Replaces each line '#include "file"' of source by the contents of file,
// looked up beside filepath, recursively. Free function so its fatal messages
// carry its own name.
void replaceIncludes(const char* filepath, const char* source, std::string& out, int depth = 0);
void checkSourceSize(const char* filepath, const std::string& out);

// Each file is bounded, but a file that includes another many times over
// could still build a source of any size; the whole is held to the same
// bound as one file.
void checkSourceSize(const char* filepath, const std::string& out)
{
    if (out.size() > os::shaderFileLimit)
        ENGINE_ERROR("Compile failed for shader '%s': with its includes it is larger than %u bytes.",
                     filepath, static_cast<unsigned int>(os::shaderFileLimit));
}

void replaceIncludes(const char* filepath, const char* source, std::string& out, int depth)
{
    const std::string str = source;
    const std::string directory = FileSystem::directoryPart(filepath);
    const char* word = "#include";
    const size_t wordLen = std::strlen(word);
    size_t pos = 0;
    while (pos < str.size())
    {
        size_t head = str.find(word, pos);
        if (head == std::string::npos)
        {
            out.append(str, pos, std::string::npos);
            checkSourceSize(filepath, out);
            break;
        }
        out.append(str, pos, head - pos);
        checkSourceSize(filepath, out);
        size_t lineEnd = str.find('\n', head);
        if (lineEnd == std::string::npos)
            lineEnd = str.size();
        size_t startQuote = head + wordLen;
        while (startQuote < lineEnd && (str[startQuote] == ' ' || str[startQuote] == '\t'))
            ++startQuote;
        if (startQuote >= lineEnd || str[startQuote] != '"')
            ENGINE_ERROR("Compile failed for shader '%s' missing leading \".", filepath);
        size_t endQuote = str.find('"', startQuote + 1);
        if (endQuote == std::string::npos || endQuote > lineEnd)
            ENGINE_ERROR("Compile failed for shader '%s' missing trailing \".", filepath);
        std::string includePath = directory + str.substr(startQuote + 1, endQuote - startQuote - 1);
        if (endQuote == startQuote + 1 || depth >= MAX_INCLUDE_DEPTH ||
            !FileSystem::pathExists(includePath.c_str()))
            ENGINE_ERROR("Compile failed for shader '%s' invalid filepath.", filepath);
        std::unique_ptr<char[]> included(
            FileSystem::readAll(includePath.c_str(), nullptr, os::shaderFileLimit));
        replaceIncludes(includePath.c_str(), included.get(), out, depth + 1);
        pos = endQuote + 1;
    }
}

namespace
{

// Turns "A;B" into "#define A\n#define B\n"; empty entries are skipped, since
// a bare "#define" line would not compile.
std::string defineLines(const std::string& defines)
{
    std::string out;
    size_t pos = 0;
    while (pos <= defines.size())
    {
        size_t end = defines.find(';', pos);
        if (end == std::string::npos)
            end = defines.size();
        if (end > pos)
            out += "#define " + defines.substr(pos, end - pos) + "\n";
        pos = end + 1;
    }
    return out;
}

// A "#version" line must come before anything but comments and blanks, so it
// is lifted above the define lines instead of being pushed below them.
void splitVersion(const std::string& source, std::string& version, std::string& rest)
{
    size_t first = source.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && source.compare(first, 8, "#version") == 0)
    {
        size_t lineEnd = source.find('\n', first);
        if (lineEnd == std::string::npos)
            lineEnd = source.size() - 1;
        version = source.substr(0, lineEnd + 1);
        rest = source.substr(lineEnd + 1);
    }
    else
    {
        version.clear();
        rest = source;
    }
}

std::string shaderLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        length = 4096;
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    if (program)
        glGetProgramInfoLog(object, length, &written, &text[0]);
    else
        glGetShaderInfoLog(object, length, &written, &text[0]);
    text.resize(written > 0 ? static_cast<size_t>(written) : 0);
    // A large damaged source draws one complaint per line; the message
    // that ends the program keeps the first of them.
    if (text.size() > os::shaderErrorDumpLimit)
    {
        text.resize(static_cast<size_t>(os::shaderErrorDumpLimit));
        text += "\n[...]";
    }
    return text;
}

// The source as compiled, beside the shader, for whoever mends it; only its
// first part, so a huge damaged source does not fill the disk. Replaced
// whole, never opened in place: a pipe of that name would block the open.
void writeErrorFile(const char* path, const std::string& source)
{
    const std::string errPath = FileSystem::fullPath((std::string(path) + ".err").c_str());
    const size_t size = std::min(source.size(), static_cast<size_t>(os::shaderErrorDumpLimit));
    os::replaceFileContents(errPath, source.data(), size);
}

} // namespace

Effect* Effect::createFromFile(const char* vshPath, const char* fshPath, const char* defines)
{
    std::string key = std::string(vshPath ? vshPath : "") + ";" + (fshPath ? fshPath : "");
    if (defines != nullptr && *defines != '\0')
        key += std::string(";") + defines;

    auto found = effectCache().find(key);
    if (found != effectCache().end())
    {
        found->second->retain();
        return found->second;
    }

    if (vshPath == nullptr || fshPath == nullptr || !FileSystem::pathExists(vshPath) ||
        !FileSystem::pathExists(fshPath))
        ENGINE_ERROR("Failed to create effect from shaders '%s', '%s'.", vshPath ? vshPath : "NULL",
                     fshPath ? fshPath : "NULL");
    std::unique_ptr<char[]> vshSource(FileSystem::readAll(vshPath, nullptr, os::shaderFileLimit));
    std::unique_ptr<char[]> fshSource(FileSystem::readAll(fshPath, nullptr, os::shaderFileLimit));

    Effect* effect = createFromSource(vshPath, vshSource.get(), fshPath, fshSource.get(), defines);
    if (effect == nullptr)
        ENGINE_ERROR("Failed to create effect from shaders '%s', '%s'.", vshPath, fshPath);
    effect->id_ = key;
    effectCache()[key] = effect;
    return effect;
}

Effect* Effect::createFromSource(const char* vshPath, const char* vshSource, const char* fshPath,
                                 const char* fshSource, const char* defines)
{
    if (vshSource == nullptr || fshSource == nullptr)
        return nullptr;

    std::string allDefines = configuredShaderDefines();
    if (defines != nullptr && *defines != '\0')
    {
        if (!allDefines.empty())
            allDefines += ";";
        allDefines += defines;
    }
    const std::string definesText = defineLines(allDefines);

    struct Stage
    {
        GLenum type;
        const char* path;
        const char* source;
    } stages[2] = {{GL_VERTEX_SHADER, vshPath, vshSource}, {GL_FRAGMENT_SHADER, fshPath, fshSource}};
    GLuint shaders[2] = {0, 0};

    for (int i = 0; i < 2; ++i)
    {
        std::string source;
        if (stages[i].path != nullptr)
            replaceIncludes(stages[i].path, stages[i].source, source);
        else
            source = stages[i].source;
        if (!source.empty())
            source += "\n";

        std::string version, body;
        splitVersion(source, version, body);
        const GLchar* pieces[4] = {version.c_str(), definesText.c_str(), "\n", body.c_str()};
        GLuint shader = glCreateShader(stages[i].type);
        glShaderSource(shader, 4, pieces, nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE)
        {
            std::string log = shaderLog(shader, false);
            glDeleteShader(shader);
            if (shaders[0] != 0)
                glDeleteShader(shaders[0]);
            if (stages[i].path != nullptr)
                writeErrorFile(stages[i].path, source);
            const char* name = stages[i].path != nullptr ? stages[i].path : source.c_str();
            if (stages[i].type == GL_VERTEX_SHADER)
                ENGINE_ERROR("Compile failed for vertex shader '%s' with error '%s'.", name, log.c_str());
            else
                ENGINE_ERROR("Compile failed for fragment shader (%s): %s", name, log.c_str());
        }
        shaders[i] = shader;
    }

    GLuint program = glCreateProgram();
    glAttachShader(program, shaders[0]);
    glAttachShader(program, shaders[1]);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    glDeleteShader(shaders[0]);
    glDeleteShader(shaders[1]);
    if (linked != GL_TRUE)
    {
        std::string log = shaderLog(program, true);
        glDeleteProgram(program);
        ENGINE_ERROR("Linking program failed (%s,%s): %s", vshPath ? vshPath : "NULL",
                     fshPath ? fshPath : "NULL", log.c_str());
    }

    Effect* effect = new Effect();
    effect->program_ = program;

    GLint count = 0, maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    std::string nameBuffer(static_cast<size_t>(maxLength > 0 ? maxLength : 1) + 1, '\0');
    for (GLint i = 0; i < count; ++i)
    {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), static_cast<GLsizei>(nameBuffer.size()), &length,
                          &size, &type, &nameBuffer[0]);
        std::string name(nameBuffer.data(), static_cast<size_t>(length));
        effect->attributes_[name] = glGetAttribLocation(program, name.c_str());
    }

    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    nameBuffer.assign(static_cast<size_t>(maxLength > 0 ? maxLength : 1) + 1, '\0');
    unsigned samplerUnit = 0;
    for (GLint i = 0; i < count; ++i)
    {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(nameBuffer.size()), &length,
                           &size, &type, &nameBuffer[0]);
        std::string fullName(nameBuffer.data(), static_cast<size_t>(length));
        std::string name = fullName;
        size_t bracket = name.rfind('[');
        if (bracket != std::string::npos)
            name.erase(bracket);
        Uniform* uniform = new Uniform();
        uniform->name_ = name;
        uniform->location_ = glGetUniformLocation(program, fullName.c_str());
        uniform->type_ = type;
        uniform->effect_ = effect;
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE)
        {
            uniform->index_ = samplerUnit;
            samplerUnit += static_cast<unsigned>(size > 0 ? size : 1);
        }
        if (effect->uniforms_.count(name) != 0)
        {
            delete uniform;
            continue;
        }
        effect->uniforms_[name] = uniform;
        effect->uniformOrder_.push_back(uniform);
    }
    return effect;
}

Effect::~Effect()
{
    if (!id_.empty())
    {
        auto found = effectCache().find(id_);
        if (found != effectCache().end() && found->second == this)
            effectCache().erase(found);
    }
    if (currentEffect_ == this)
        currentEffect_ = nullptr;
    for (Uniform* uniform : uniformOrder_)
        delete uniform;
    if (program_ != 0)
        glDeleteProgram(program_);
}

GLint Effect::attribute(const char* name) const
{
    auto found = attributes_.find(name);
    return found != attributes_.end() ? found->second : -1;
}

Uniform* Effect::uniform(const char* name) const
{
    auto found = uniforms_.find(name);
    return found != uniforms_.end() ? found->second : nullptr;
}

Uniform* Effect::uniform(unsigned index) const
{
    return index < uniformOrder_.size() ? uniformOrder_[index] : nullptr;
}

void Effect::setUniformValue(Uniform* uniform, float value)
{
    glUniform1f(uniform->location_, value);
}

void Effect::setUniformValue(Uniform* uniform, const float* values, unsigned count)
{
    glUniform1fv(uniform->location_, static_cast<GLsizei>(count), values);
}

void Effect::setUniformValue(Uniform* uniform, int value)
{
    glUniform1i(uniform->location_, value);
}

void Effect::setUniformValue(Uniform* uniform, const int* values, unsigned count)
{
    glUniform1iv(uniform->location_, static_cast<GLsizei>(count), values);
}

void Effect::setUniformValue(Uniform* uniform, const Vector2& value)
{
    glUniform2f(uniform->location_, value.x, value.y);
}

void Effect::setUniformValue(Uniform* uniform, const Vector2* values, unsigned count)
{
    glUniform2fv(uniform->location_, static_cast<GLsizei>(count), &values[0].x);
}

void Effect::setUniformValue(Uniform* uniform, const Vector3& value)
{
    glUniform3f(uniform->location_, value.x, value.y, value.z);
}

void Effect::setUniformValue(Uniform* uniform, const Vector3* values, unsigned count)
{
    glUniform3fv(uniform->location_, static_cast<GLsizei>(count), &values[0].x);
}

void Effect::setUniformValue(Uniform* uniform, const Vector4& value)
{
    glUniform4f(uniform->location_, value.x, value.y, value.z, value.w);
}

void Effect::setUniformValue(Uniform* uniform, const Vector4* values, unsigned count)
{
    glUniform4fv(uniform->location_, static_cast<GLsizei>(count), &values[0].x);
}

void Effect::setUniformValue(Uniform* uniform, const Matrix& value)
{
    glUniformMatrix4fv(uniform->location_, 1, GL_FALSE, value.m);
}

void Effect::setUniformValue(Uniform* uniform, const Matrix* values, unsigned count)
{
    glUniformMatrix4fv(uniform->location_, static_cast<GLsizei>(count), GL_FALSE, values[0].m);
}

void Effect::setUniformValue(Uniform* uniform, const Texture::Sampler* sampler)
{
    if (sampler == nullptr)
        return;
    glActiveTexture(GL_TEXTURE0 + uniform->index_);
    sampler->bind();
    glUniform1i(uniform->location_, static_cast<GLint>(uniform->index_));
}

void Effect::setUniformValue(Uniform* uniform, const Texture::Sampler* const* samplers, unsigned count)
{
    std::vector<GLint> units(count);
    for (unsigned i = 0; i < count; ++i)
    {
        units[i] = static_cast<GLint>(uniform->index_ + i);
        glActiveTexture(GL_TEXTURE0 + uniform->index_ + i);
        if (samplers[i] != nullptr)
            samplers[i]->bind();
    }
    glUniform1iv(uniform->location_, static_cast<GLsizei>(count), units.data());
}

void Effect::bind()
{
    GLCalls::useProgram(program_);
    currentEffect_ = this;
}

Effect* Effect::currentEffect()
{
    return currentEffect_;
}

unsigned Effect::cachedCount()
{
    return static_cast<unsigned>(effectCache().size());
}

} // namespace engine

namespace engine
{

std::string configuredShaderDefines()
{
    Game* game = Game::current();
    if (game == nullptr)
        return std::string();
    Properties* config = game->gameConfig();
    Properties* graphics = config != nullptr ? config->findNamespace("graphics", true) : nullptr;
    const char* defines = graphics != nullptr ? graphics->getText("shaderDefines") : nullptr;
    return defines != nullptr ? std::string(defines) : std::string();
}

} // namespace engine
