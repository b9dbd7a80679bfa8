#pragma once
// The engine's tree of named settings read from a properties text file
// ("game.config", ".audio" files): nested namespaces, each with an ordered list
// of name/value pairs, ids and inheritance ("name id : parentid"), and
// ${variable} values. A top-level object returned by create is owned by the
// caller; child namespaces are owned by their parent. A syntax error in a file
// ends the process (a fatal engine error); a missing file is a warning and a
// missing result. Reading is not thread-safe and cursors are per object.

#include "framework/Vector3.h"
#include "framework/Vector4.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

class Stream;

class Properties
{
public:
    // url: a file name, optionally followed by '#' and namespace ids separated
    // by '/'. Returns a new top-level object owned by the caller, or nullptr.
    // An empty or missing url is a fatal error.
    static Properties* create(const char* url);

    // An empty top-level namespace (a game without "game.config").
    Properties();
    ~Properties();

    const char* namespaceName() const { return namespace_.c_str(); }
    const char* namespaceId() const { return id_.c_str(); }
    const char* parentId() const { return parentId_.c_str(); }

    // The next child namespace, nullptr after the last; the call after that
    // starts again at the first.
    Properties* nextChild();
    // The next property's name, nullptr after the last, then again from the first.
    const char* nextKey();
    void resetCursors();

    // The first child, in order, whose id (or namespace name, with searchNames)
    // equals id; with recurse each child's children are searched, depth first,
    // before the next child. Exact, case-sensitive comparisons. Not owned.
    Properties* findNamespace(const char* id, bool searchNames = false, bool recurse = true) const;

    // The enclosing namespace; nullptr for the top level. Not owned.
    Properties* getParent() const { return parent_; }

    // True if this namespace itself has a property of exactly that name.
    bool hasKey(const char* name) const;

    // The value of the first property of that name, with ${variable} values
    // resolved; defaultValue when missing. A nullptr name means the property
    // last returned by nextKey. The pointer stays valid until the property or
    // variable is changed or the object deleted.
    const char* getText(const char* name = nullptr, const char* defaultValue = nullptr) const;

    // defaultValue when missing; otherwise true exactly for the value "true".
    bool getFlag(const char* name = nullptr, bool defaultValue = false) const;

    // 0 when missing; otherwise the leading number of the value ("12px" is 12).
    // A value that does not begin with a number is a fatal error.
    int getInt(const char* name = nullptr) const;
    float getFloat(const char* name = nullptr) const;

    // "x, y, z" / "x, y, z, w" / "#RRGGBBAA"; true on success, out zero on failure.
    bool getVec3(const char* name, Vector3* out) const;
    bool getVec4(const char* name, Vector4* out) const;
    bool getRgba(const char* name, Vector4* out) const;

    // True and *path set when the value names an existing file, by itself or
    // after the directory of this namespace's file or of an ancestor's.
    bool getFilePath(const char* name, std::string* path) const;

    // Sets the first property of that name or appends a new one; nullptr value
    // is stored as "". With a nullptr name sets the property last returned by
    // nextKey, false when there is none.
    bool setText(const char* name, const char* value);

    // The first variable of that name here or in the nearest ancestor.
    const char* lookupVariable(const char* name, const char* defaultValue = nullptr) const;
    // Replaces the variable where this namespace or an ancestor has it,
    // otherwise adds it here.
    void defineVariable(const char* name, const char* value);

    // Copies names, ids, properties, directory path and children (not the
    // variables). The copy is a new top level owned by the caller.
    Properties* deepCopy() const;

    // The directory of the file this tree was read from, with '/' separators;
    // empty when not read from a file.
    const char* getDirectoryPath() const { return directoryPath_.c_str(); }

    static bool parseVector3(const char* str, Vector3* out);
    static bool parseVector4(const char* str, Vector4* out);
    static bool parseColor(const char* str, Vector4* out);

private:
    friend class FileSystem; // reads alias pairs without moving the cursors
    friend Properties* getPropertiesFromNamespacePath(Properties* properties,
                                                      const std::vector<std::string>& path);

    struct Property
    {
        std::string name;
        std::string value;
    };

    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    void readProperties(Stream* stream);
    void skipWhiteSpace(Stream* stream);
    // Book-keeping of one inheritance pass (defined in the source).
    struct Resolution;
    void resolveInheritance(Resolution& resolution);
    void resolveInheritanceOf(Properties* derived, Resolution& resolution);
    void mergeWith(const Properties& overrides);
    void copyContentsFrom(const Properties& source);
    const Property* findProperty(const char* name) const;
    const Property* currentProperty() const;
    // This namespace, its properties and everything below it.
    size_t entryCount() const;
    Properties* findById(const std::string& id, size_t& visited) const;

    std::string namespace_;
    std::string id_;
    std::string parentId_;
    // Deques keep element addresses stable, so a text returned by getText
    // survives later appends.
    std::deque<Property> properties_;
    std::ptrdiff_t propertiesCursor_ = -1; // -1 before the first; size() after the last
    std::vector<Properties*> namespaces_;  // owned
    std::ptrdiff_t namespacesCursor_ = -1;
    std::unique_ptr<std::deque<Property>>
        variables_; // made on the first definition; most namespaces have none
    std::string directoryPath_;
    Properties* parent_ = nullptr; // not owned
    int depth_ = 0;                // nesting level below the top, bounds recursion on hostile files
    bool resolving_ = false;       // inheritance in progress; breaks cycles
    bool resolved_ = false;
};

// Follows a path of namespace ids from the top level; nullptr with a warning
// when it cannot. Not owned by the caller (it points into properties).
Properties* getPropertiesFromNamespacePath(Properties* properties, const std::vector<std::string>& path);

} // namespace engine
