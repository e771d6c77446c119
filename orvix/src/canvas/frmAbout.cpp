/*
 * The About dialog: an icon, the title, the version, a thanks text, an OK button that closes it
 * and a System Info button. System Info looks up the system information program of the current
 * Wine prefix through the registry, finds `wine` on the path through the Desktop object and starts
 * the program detached; if any step fails, it shows a message box instead. The Desktop starts as a
 * SystemDesktop and can be swapped through setDesktop, so message boxes, process starts and
 * executable lookups can be replaced without changing the dialog.
 */
#include "orvix/frmAbout.h"

#include "orvix/orvix.h"
#include "orvix/pathcase.h"
#include "orvix/wine.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orvix {

namespace {

// The system information program of a Wine prefix as a native path: the registry's
// "Shared Tools\MSINFO" PATH, else MSINFO32.EXE in its "Shared Tools Location" MSINFO
// folder. Empty unless the file is there (letter case aside).
QString systemInformationProgram(const QString& prefix) {
    std::optional<QString> path =
        wine::machineValue(prefix, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                           QStringLiteral("PATH"));
    // An empty PATH value counts as missing, so the "Shared Tools Location" folder is tried next.
    if (!path || path->isEmpty()) {
        const std::optional<QString> folder =
            wine::machineValue(prefix, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                               QStringLiteral("MSINFO"));
        if (!folder || folder->isEmpty()) return {};
        // The folder is still a Windows path here, so it is joined with a backslash before
        // nativePath turns it into a native path.
        path = *folder + QStringLiteral("\\MSINFO32.EXE");
    }
    const std::optional<QString> native = wine::nativePath(prefix, *path);
    if (!native) return {};
    // findNoCase resolves the path regardless of letter case; a match that is a folder rather than
    // a file still gives an empty result.
    const std::optional<QString> found = findNoCase(*native);
    return found && QFileInfo(*found).isFile() ? *found : QString();
}

QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent), desktop_(std::make_shared<SystemDesktop>()) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About sfCanvas OCX"));

    auto* icon = label({}, "picIcon", this);
    // A host without a window icon gets the style's computer icon, so the picture is never blank.
    const QIcon picture = QApplication::windowIcon().isNull()
                              ? style()->standardIcon(QStyle::SP_ComputerIcon)
                              : QApplication::windowIcon();
    icon->setPixmap(picture.pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* title =
        label(QStringLiteral("sfCanvas Control\n2026, the Kestrin developers"), "lblTitle", this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* version = label(QStringLiteral("Version ") + QString::fromLatin1(orvix::version()),
                          "lblVersion", this);
    auto* thanks = label(QStringLiteral("My thanks to:\n"
                                        "Jean-loup Gailly and Mark Adler for the zlib/vb library\n"
                                        "The simulator's route builders for MSTS Compression Info\n"
                                        "The simulator's route builders for ACE File format help"),
                         "lblThanks", this);

    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto* cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::startSysInfo);

    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(version);
    text->addSpacing(12);
    text->addWidget(thanks);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(text, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addStretch();
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The fixed size constraint sizes the dialog to its contents and stops the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmAbout::setDesktop(std::shared_ptr<Desktop> desktop) {
    // A null desktop is ignored, so desktop_, which starts as a SystemDesktop, is never null when
    // startSysInfo uses it.
    if (desktop) desktop_ = std::move(desktop);
}

void frmAbout::startSysInfo() {
    // There is no such program on this side: the one a Wine prefix may hold is started
    // through `wine`.
    const QString program = systemInformationProgram(wine::prefix());
    // `wine` is looked up only once a program was found; an empty program leaves winePath empty
    // and leads straight to the message.
    const QString winePath =
        program.isEmpty() ? QString() : desktop_->findExecutable(QStringLiteral("wine"));
    // A failed start also falls through to the message, so the user always gets either the program
    // or a box.
    if (!winePath.isEmpty() && desktop_->startDetached(winePath, {program})) return;
    desktop_->information(this, libraryTitle(),
                          QStringLiteral("System Information Is Unavailable At This Time"));
}

} // namespace orvix
