#pragma once

// Every modal question the editor asks goes through Dialogs: message boxes and the file and
// folder choosers. The windows receive one and never call the toolkit's boxes themselves, so
// the GUI suites can play the user's answers and check every text that was shown.

#include <QString>
#include <optional>

class QWidget;

namespace kestrin {

// `none`: a bare box, as the opening's report of an unexpected error is.
enum class Icon { none, critical, exclamation, information };
enum class Buttons { ok, yesNo, yesNoCancel };
enum class Answer { ok, yes, no, cancel };

struct MessageRequest {
    QString text;
    QString caption;
    Icon icon = Icon::information;
    Buttons buttons = Buttons::ok;
    Answer defaultButton = Answer::ok;
    bool operator==(const MessageRequest&) const = default;
};

struct FileRequest {
    enum class Kind { open, save };
    Kind kind = Kind::open;
    QString title;
    QString startFolder;
    // As the editor writes it: description|pattern pairs ("Archivos REF |*.ref").
    QString filter;
    bool confirmOverwrite = false;
    QString defaultSuffix;
    bool operator==(const FileRequest&) const = default;
};

struct FolderRequest {
    QString title;
    QString startFolder;
    bool operator==(const FolderRequest&) const = default;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual Answer message(QWidget* parent, const MessageRequest& request) = 0;
    // The chosen path, or empty when the user cancelled.
    virtual std::optional<QString> file(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<QString> folder(QWidget* parent, const FolderRequest& request) = 0;
};

// "Kestrin 1.0 - " + kind: every message's caption.
QString caption(const QString& kind);

// The box for a refused or failed operation: "Kestrin 1.0 - Error", stop icon, OK.
MessageRequest errorMessage(const QString& text);

// "Archivos REF |*.ref| Todos |*.*" -> one "Archivos REF (*.ref)" entry per pair, as the
// file choosers show them.
QStringList nameFilters(const QString& filter);

} // namespace kestrin
