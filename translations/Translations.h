#pragma once
// Replaces the texts of the layout files by their translation into the
// range's language. Translations are INI files: one section per language,
// each pair "source text = translated text"; source texts match without
// regard to letter case. A text without a translation falls back to the
// English section and then to itself; texts that start with a digit (times,
// counts) are never looked up. Filled once at start-up and not changed; the
// application object owns it through setInstance().

#include <map>
#include <memory>
#include <string>

class Translations
{
public:
    // path names a folder: every "*.ini" file in it is loaded, in name order;
    // a file that fails is logged and skipped, and creation fails only when
    // no file loaded. Otherwise "Translations.ini" in the working directory
    // is loaded and creation fails when it cannot be. The language is the
    // launcher settings' (when they exist, even empty), else "English".
    static std::shared_ptr<Translations> create(const std::string& path);

    // Adds the pairs of one file, never replacing a translation already
    // held; sections named "Language:..." are skipped. False when the file
    // cannot be read or parsed.
    bool loadFile(const std::string& file);

    std::string translate(const std::string& text) const;

    const std::string& language() const { return language_; }

    static std::shared_ptr<Translations> instance();
    static void setInstance(std::shared_ptr<Translations> translations);

private:
    Translations() = default;

    std::string language_;
    std::map<std::string, std::string> texts_;
};
