/*
 * Hands URLs to the desktop, starts programs, and works out whether an installed application
 * handles a URL scheme. Opening a non-web URL depends on that lookup, which reads the freedesktop
 * association lists and desktop files in the XDG configuration and data folders. Folder order
 * carries meaning throughout: the user's folder comes first, and earlier files override later
 * ones. Nothing is cached, so each lookup reads the disk again and sees newly installed
 * applications. Lookups and URL opening report failure as false, while a failed program start
 * throws.
 */
#include "Platform/Shell/Workspace.hpp"

#include "Platform/Shell/ShellError.hpp"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace platform::shell::Workspace {

namespace fs = std::filesystem;

namespace {

// The cast matters: std::tolower is undefined for negative values, which a plain char can hold for
// non-ASCII bytes.
std::string lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Stripping the carriage return makes files with Windows line ends read the same. Blank text must
// return early, as substr would throw on npos.
std::string trimmed(const std::string& text)
{
    size_t a = text.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = text.find_last_not_of(" \t\r");
    return text.substr(a, b - a + 1);
}

// Empty parts are dropped, so "a;;b;" split at ';' gives a and b, and a trailing separator adds
// nothing.
std::vector<std::string> splitList(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        part = trimmed(part);
        if (!part.empty()) out.push_back(part);
    }
    return out;
}

// A variable that is set but empty counts as unset.
std::string environment(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

std::string home() { return environment("HOME", "/"); }

// The user's folder comes first, then the system ones in their listed order; hasHandler relies on
// this for precedence.
std::vector<fs::path> configDirs()
{
    std::vector<fs::path> out{environment("XDG_CONFIG_HOME", home() + "/.config")};
    for (auto& dir : splitList(environment("XDG_CONFIG_DIRS", "/etc/xdg"), ':'))
        out.emplace_back(dir);
    return out;
}

std::vector<fs::path> dataDirs()
{
    std::vector<fs::path> out{environment("XDG_DATA_HOME", home() + "/.local/share")};
    for (auto& dir : splitList(environment("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
        out.emplace_back(dir);
    return out;
}

// A desktop id names a file: no folders, no way up, the usual characters only.
bool isValidDesktopId(const std::string& id)
{
    // ".desktop" is 8 characters long, so an id needs at least one more. Testing the length first
    // also keeps `id.size() - 8` from wrapping around.
    if (id.size() <= 8 || id.size() > 255 || id.compare(id.size() - 8, 8, ".desktop") != 0) return false;
    if (id.find('/') != std::string::npos || id.find("..") != std::string::npos) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '+';
    });
}

// Groups of an ini-style file: group → key → value. Lines that are not entries are skipped;
// a file that cannot be read or is not text gives nothing.
using IniFile = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

IniFile readIni(const fs::path& path)
{
    IniFile out;
    std::error_code error;
    // Files over 1 MiB are ignored. A failed size query returns the largest possible value, so it
    // is turned away by the same comparison.
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > (1u << 20)) return out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // A NUL byte marks the file as not text, and the groups read so far are discarded too.
        if (line.find('\0') != std::string::npos) return {};
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            // A lone "[" is skipped here, so the length `line.size() - 2` below cannot wrap.
            if (line.back() != ']') continue;
            out.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        // Only the first '=' separates, so "Exec=app --x=1" keeps "app --x=1" as its value.
        // Entries before the first group header have nowhere to go and are dropped.
        size_t eq = line.find('=');
        if (eq == std::string::npos || out.empty()) continue;
        out.back().second.push_back({trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1))});
    }
    return out;
}

// The key must be passed in lower case, since only the file's side is lowered; the group name is
// matched exactly. Repeated groups and keys add up in file order.
std::vector<std::string> entries(const IniFile& file, const std::string& group, const std::string& key)
{
    std::vector<std::string> out;
    for (auto& [name, values] : file)
        if (name == group)
            for (auto& [k, v] : values)
                if (lower(k) == key)
                    for (auto& id : splitList(v, ';'))
                        out.push_back(id);
    return out;
}

// The desktop file of an id in the data folders, when one is installed and not hidden. A dash in
// the id may stand for a subfolder ("kde-foo.desktop" in "kde/foo.desktop").
bool installedAndShown(const std::string& id)
{
    if (!isValidDesktopId(id)) return false;
    for (const fs::path& dir : dataDirs()) {
        std::vector<fs::path> candidates{dir / "applications" / id};
        // Only the first dash is tried as a folder: "kde-foo-bar.desktop" is also looked for as
        // "kde/foo-bar.desktop".
        size_t dash = id.find('-');
        if (dash != std::string::npos)
            candidates.push_back(dir / "applications" / id.substr(0, dash) / id.substr(dash + 1));
        for (const fs::path& file : candidates) {
            IniFile ini = readIni(file);
            // Missing or unreadable files give an empty result, and the search moves on to the
            // next candidate.
            if (ini.empty()) continue;
            bool entry = false, hidden = false;
            for (auto& [name, values] : ini) {
                if (name != "Desktop Entry") continue;
                entry = true;
                for (auto& [k, v] : values)
                    if (k == "Hidden" && lower(v) == "true") hidden = true;
            }
            // The first file found for an id decides, as it hides those after it.
            if (entry) return !hidden;
        }
    }
    return false;
}

} // namespace

// The empty test must come before scheme[0] is read. The first character has to be a letter, so
// "3d" is rejected and "h3" accepted.
bool isValidScheme(std::string_view scheme)
{
    if (scheme.empty() || scheme.size() > 64 || !std::isalpha(static_cast<unsigned char>(scheme[0])))
        return false;
    return std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

// Looks in two passes: first the association lists, then the desktop files that declare the type
// themselves. Removals gathered in the first pass also apply to the second.
bool hasHandler(const std::string& scheme)
{
    if (!isValidScheme(scheme) || scheme.find("..") != std::string::npos) return false;
    std::string mime = "x-scheme-handler/" + lower(scheme);
    std::vector<fs::path> lists;
    for (const fs::path& dir : configDirs())
        lists.push_back(dir / "mimeapps.list");
    for (const fs::path& dir : dataDirs())
        lists.push_back(dir / "applications" / "mimeapps.list");

    // Files earlier in the list win: their removals hide the associations of later ones.
    std::set<std::string> removed;
    for (const fs::path& list : lists) {
        IniFile ini = readIni(list);
        std::vector<std::string> offered = entries(ini, "Default Applications", mime);
        for (auto& id : entries(ini, "Added Associations", mime))
            offered.push_back(id);
        // An association alone is not enough, as lists can name applications that are no longer
        // installed.
        for (auto& id : offered)
            if (!removed.count(id) && installedAndShown(id)) return true;
        // Added after this file's own offers were checked, so a removal affects only later files.
        // A user's list can thus hide an application that a system list adds.
        for (auto& id : entries(ini, "Removed Associations", mime))
            removed.insert(id);
    }
    // Desktop files that list the type themselves.
    std::set<std::string> seen;
    for (const fs::path& dir : dataDirs()) {
        std::error_code error;
        fs::path apps = dir / "applications";
        if (!fs::is_directory(apps, error)) continue;
        // The error-code forms are used so that a folder that cannot be walked ends its own search
        // instead of throwing.
        for (fs::recursive_directory_iterator it(apps, fs::directory_options::skip_permission_denied, error),
             end;
             it != end && !error; it.increment(error)) {
            // Files directly in the folder have depth 0, so "a/b/c/x.desktop" at depth 3 is still
            // read, while entries one level deeper are skipped and not entered.
            if (it.depth() > 3) {
                it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file(error) || it->path().extension() != ".desktop") continue;
            // Turns the path into an id as the lists write it: "kde/foo.desktop" becomes
            // "kde-foo.desktop".
            std::string id = fs::relative(it->path(), apps, error).generic_string();
            std::replace(id.begin(), id.end(), '/', '-');
            // The id is recorded before the file is read, so a user's copy with Hidden=true also
            // masks the system's file of the same id.
            if (!seen.insert(id).second || removed.count(id)) continue;
            IniFile ini = readIni(it->path());
            bool hidden = false, lists = false;
            for (auto& [name, values] : ini) {
                if (name != "Desktop Entry") continue;
                for (auto& [k, v] : values) {
                    if (k == "Hidden" && lower(v) == "true") hidden = true;
                    if (k == "MimeType")
                        for (auto& type : splitList(v, ';'))
                            if (lower(type) == mime) lists = true;
                }
            }
            if (lists && !hidden) return true;
        }
    }
    return false;
}

// Relative text is refused, as it names no scheme. Web URLs need a host but skip the handler
// lookup; any other scheme must have an installed handler.
bool open(const std::string& text)
{
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return false;
    std::string scheme = lower(url.scheme().toStdString());
    if (!isValidScheme(scheme)) return false;
    bool web = scheme == "http" || scheme == "https";
    if (web && url.host().isEmpty()) return false;
    if (!web && !hasHandler(scheme)) return false;
    return QDesktopServices::openUrl(url);
}

// The program runs detached with no arguments, so it can outlive this process and its exit status
// is not seen here. Only a failure to start is reported.
void openApplication(const std::string& path)
{
    QFileInfo info(QString::fromStdString(path));
    if (!info.exists() || !info.isFile() || !info.isExecutable())
        throw ShellError(ShellErrorCode::launchFailed, "cannot start " + path + ": not an executable file");
    if (!QProcess::startDetached(info.absoluteFilePath(), {}))
        throw ShellError(ShellErrorCode::launchFailed, "cannot start " + path);
}

// Works on bytes, so a UTF-8 "é" becomes "%C3%A9", and a space becomes "%20" rather than '+'.
std::string encodeQueryValue(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The worst case is three characters for each byte, so the string does not grow again.
    out.reserve(text.size() * 3);
    // The unsigned type keeps `c >> 4` within 0 to 15; a negative char would index outside the
    // table.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace platform::shell::Workspace
