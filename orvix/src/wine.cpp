/*
 * Reads values from Wine's text registry files and translates drive paths between Windows and the
 * host through a Wine prefix. registryValue scans a file line by line: sectionKey tells which key
 * a section line opens, and unquote reads the quoted value name and the value. machineValue asks
 * the prefix's system.reg, then the Wow6432Node form of a Software key. nativePath maps a drive
 * letter onto its dosdevices entry, and windowsPath goes back by finding the drive whose resolved
 * folder holds the host path.
 */
#include "orvix/wine.h"

#include "shape/container.h"

#include <QDir>
#include <QFileInfo>

namespace orvix::wine {

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Undoes the escapes of the registry file's quoted texts, from `pos` (just past the opening
// quote) to the closing quote. Empty when the text never closes.
std::optional<QString> unquote(QStringView line, qsizetype& pos) {
    QString out;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == u'"') return out;
        // A backslash as the last unit of the line is kept as an ordinary character.
        if (c != u'\\' || pos >= line.size()) {
            out += c;
            continue;
        }
        const QChar e = line[pos++];
        switch (e.unicode()) {
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'a':
            out += u'\a';
            break;
        case u'b':
            out += u'\b';
            break;
        case u'e':
            out += QChar(0x1B);
            break;
        case u'f':
            out += u'\f';
            break;
        case u'v':
            out += u'\v';
            break;
        case u'x': {
            char16_t code = 0;
            int digits = 0;
            // At most 4 hex digits are read: "\x41" gives 'A', and "\x414243" gives the unit
            // 0x4142 followed by "43". With no hex digit at all, only 'x' is kept.
            for (int d; digits < 4 && pos < line.size() && (d = hexDigit(line[pos])) >= 0;
                 ++pos, ++digits)
                code = char16_t(code * 16 + d);
            out += digits ? QChar(code) : QChar(u'x');
            break;
        }
        default:
            // At most 3 octal digits, this one included: "\101" gives 65, 'A'.
            if (e >= u'0' && e <= u'7') {
                char16_t code = char16_t(e.unicode() - u'0');
                for (int digits = 1;
                     digits < 3 && pos < line.size() && line[pos] >= u'0' && line[pos] <= u'7';
                     ++digits)
                    code = char16_t(code * 8 + (line[pos++].unicode() - u'0'));
                out += QChar(code);
            } else {
                out += e; // \\ and \" and anything unknown stand for themselves
            }
        }
    }
    return std::nullopt;
}

// The key of a section line "[Software\\Microsoft\\...] 1234", unescaped.
std::optional<QString> sectionKey(QStringView line) {
    if (!line.startsWith(u'[')) return std::nullopt;
    QString key;
    // A backslash takes the next unit literally, so the file's Software\\Wine becomes the key
    // Software\Wine. Text after the closing ']' is ignored.
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u']') return key;
        if (c == u'\\' && i + 1 < line.size()) {
            key += line[++i];
            continue;
        }
        key += c;
    }
    return std::nullopt;
}

bool sameDriveName(const QString& entry) {
    return entry.size() == 2 && entry[0].isLetter() && entry[1] == u':';
}

} // namespace

// WINEPREFIX wins when it is set and not empty; otherwise .wine under the home folder is used.
QString prefix() {
    const QString set = qEnvironmentVariable("WINEPREFIX");
    if (!set.isEmpty()) return set;
    return QDir::homePath() + QStringLiteral("/.wine");
}

std::optional<QString> registryValue(const QString& registryFile, const QString& key,
                                     const QString& name) {
    // Read as shapes are: a regular file only, so a pipe in its place never blocks.
    ErrorCode error{};
    const auto bytes = shape::readWholeFile(registryFile, error);
    if (!bytes) return std::nullopt;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    bool inKey = false;
    // Each line is trimmed, which also drops the carriage return of CRLF line ends.
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            const std::optional<QString> section = sectionKey(line);
            inKey = section && section->compare(key, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Only quoted value names inside the wanted section are read; lines such as @= or comments
        // are skipped.
        if (!inKey || !line.startsWith(u'"')) continue;
        qsizetype pos = 1;
        const std::optional<QString> valueName = unquote(line, pos);
        if (!valueName || valueName->compare(name, Qt::CaseInsensitive) != 0) continue;
        // The first line with the wanted name decides, and "=" must follow its closing quote
        // directly. A value that is not a quoted string, such as dword:, gives nothing rather than
        // a later line. Example: "Path"="C:\\Games" yields C:\Games.
        if (pos >= line.size() || line[pos] != u'=') return std::nullopt;
        QStringView rest = line.sliced(pos + 1);
        // Everything up to the first colon is skipped, which leaves the quoted text.
        if (rest.startsWith(u"str(")) { // str(2): expandable strings
            const qsizetype colon = rest.indexOf(u':');
            if (colon < 0) return std::nullopt;
            rest = rest.sliced(colon + 1);
        }
        if (!rest.startsWith(u'"')) return std::nullopt;
        qsizetype valuePos = 1;
        return unquote(rest, valuePos);
    }
    return std::nullopt;
}

std::optional<QString> machineValue(const QString& prefix, const QString& key,
                                    const QString& name) {
    const QString file = prefix + QStringLiteral("/system.reg");
    std::optional<QString> value = registryValue(file, key, name);
    const QString software = QStringLiteral("Software\\");
    // Example: Software\Foo is retried as Software\Wow6432Node\Foo. Keys outside Software get only
    // one try.
    if (!value && key.startsWith(software, Qt::CaseInsensitive))
        value = registryValue(
            file, software + QStringLiteral("Wow6432Node\\") + key.mid(software.size()), name);
    return value;
}

std::optional<QString> nativePath(const QString& prefix, const QString& windowsPath) {
    if (windowsPath.size() < 2 || !windowsPath[0].isLetter() || windowsPath[1] != u':')
        return std::nullopt;
    const QString drive = windowsPath.left(2).toLower();
    QString root = prefix + QStringLiteral("/dosdevices/") + drive;
    // For c: only, a missing dosdevices entry falls back to the prefix's drive_c folder.
    if (!QFileInfo::exists(root) && drive == u"c:") root = prefix + QStringLiteral("/drive_c");
    QString rest = windowsPath.mid(2);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Example: C:\Games\x becomes <prefix>/dosdevices/c:/Games/x, and a bare "D:" becomes
    // <prefix>/dosdevices/d:/.
    if (!rest.startsWith(QLatin1Char('/'))) rest.prepend(QLatin1Char('/'));
    return root + rest;
}

std::optional<QString> windowsPath(const QString& prefix, const QString& nativePath) {
    const QFileInfo file(nativePath);
    // A path that exists is resolved through links, so it compares with the drives' resolved
    // roots. A missing one is only made absolute.
    const QString target = file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    const QDir devices(prefix + QStringLiteral("/dosdevices"));
    QString bestDrive, bestRoot;
    // Entries whose names are not a letter and a colon are passed over. So are those whose target
    // cannot be resolved, since they give an empty root.
    for (const QString& entry : devices.entryList(QDir::AllEntries | QDir::System)) {
        if (!sameDriveName(entry)) continue;
        const QString root = QFileInfo(devices.filePath(entry)).canonicalFilePath();
        if (root.isEmpty()) continue;
        const bool holds =
            root == u"/" || target == root || target.startsWith(root + QLatin1Char('/'));
        // The longest root that holds the target wins. With z: on / and c: on the prefix's
        // drive_c, a file under drive_c maps to C:. When lengths are equal, the first one listed
        // is kept.
        if (holds && root.size() > bestRoot.size()) {
            bestDrive = entry.toUpper();
            bestRoot = root;
        }
    }
    if (bestDrive.isEmpty()) return std::nullopt;
    QString rest = target.mid(bestRoot == u"/" ? 0 : bestRoot.size());
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!rest.startsWith(QLatin1Char('\\'))) rest.prepend(QLatin1Char('\\'));
    return bestDrive + rest;
}

} // namespace orvix::wine
