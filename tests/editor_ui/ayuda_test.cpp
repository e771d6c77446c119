// The entries of "Opciones" and "Ayuda" that open no dialog of their own: the external
// viewer's path, the user guide, the two web entries and the about box; and the user guide
// itself, generated at build time.

#include "core/addresses.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "program_run.h"
#include "support.h"
#include "ui/systemdesktop.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace kestrin::test {
namespace {

// Desktop services that record every URL they are asked to open and answer with succeed, so a test
// can make opening fail.
class RecordingDesktop final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override {
        opened.push_back(url);
        return succeed;
    }
    std::vector<QUrl> opened;
    bool succeed = true;
};

class HelpEntries : public EditorTest {
protected:
    RecordingDesktop desktop;
    void SetUp() override {
        EditorTest::SetUp();
        // setDesktop comes after EditorTest::SetUp, which is where window is created.
        window->setDesktop(desktop);
    }
};

// The same notice is expected from both web entries when the desktop refuses the address.
const MessageRequest browserFailed{QStringLiteral("Imposible de abrir el navegador de internet"),
                                   QStringLiteral("Kestrin 1.0 - Error"), Icon::critical,
                                   Buttons::ok, Answer::ok};

TEST_F(HelpEntries, ViewerPathIsChosenAmongProgramsOfEitherKind) {
    const QString filter = QStringLiteral("Archivos Ejecutables |*.exe|Todos los archivos |*");
    // chooseFile sets the answer of the next file dialog; nullopt acts as a cancel.
    dialogs.chooseFile(std::nullopt);
    window->mnursv->trigger(); // nothing stored yet: the program's folder
    ASSERT_EQ(dialogs.files.size(), 1u);
    // With nothing stored yet, the dialog starts in the program folder with a trailing slash.
    EXPECT_EQ(dialogs.files[0],
              (FileRequest{FileRequest::Kind::open, QStringLiteral("Kestrin 1.0 - Abrir Archivo"),
                           programFolder() + QStringLiteral("/"), filter, false, QString()}));
    // The .exe filter stays first; the second shows programs without an extension.
    EXPECT_EQ(nameFilters(filter), (QStringList{QStringLiteral("Archivos Ejecutables (*.exe)"),
                                                QStringLiteral("Todos los archivos (*)")}));
    // The setting reads "error" while no viewer path has ever been stored.
    EXPECT_EQ(settings::lunetta(), u"error"); // cancelled: nothing stored

    dialogs.chooseFile(QStringLiteral("/usr/local/bin/visor-formas"));
    window->mnursv->trigger();
    EXPECT_EQ(settings::lunetta(), u"/usr/local/bin/visor-formas");

    dialogs.chooseFile(std::nullopt);
    window->mnursv->trigger(); // starts at the stored program
    ASSERT_EQ(dialogs.files.size(), 3u);
    // The third request (index 2) starts at the full stored path, not at its folder.
    EXPECT_EQ(dialogs.files[2].startFolder, u"/usr/local/bin/visor-formas");
    EXPECT_EQ(settings::lunetta(), u"/usr/local/bin/visor-formas");
    EXPECT_TRUE(dialogs.messages.empty());
}

// What "Ver Objeto en Lunetta" starts after each kind of choice: a native program directly,
// a Windows program through `wine`.
TEST_F(HelpEntries, ChosenViewerStartsNativeProgramsDirectlyAndWindowsOnesThroughWine) {
    QTemporaryDir bin;
    // A fake wine program whose script does nothing; only its presence on the PATH matters.
    const QString wine = bin.filePath(QStringLiteral("wine"));
    {
        QFile script(wine);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n");
        // The owner-execute bit is what lets the script count as a program when the PATH is
        // searched.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    // Only the fake `wine` is on the PATH while the test runs.
    struct PathGuard {
        // saved is read before PATH is replaced, and the destructor restores it at scope exit even
        // when an ASSERT returns early.
        QByteArray saved = qgetenv("PATH");
        ~PathGuard() { qputenv("PATH", saved); }
    } guard;
    qputenv("PATH", bin.path().toUtf8());
    writeRef(ref, sample());
    openThroughMenu(ref);
    clickRow(*window, QStringLiteral("casa.s"));
    // The messages from opening the file are cleared, so the last check sees only what the viewer
    // launches show.
    dialogs.clearShown();
    // The shape path the viewer should get, inside the test folder.
    const QString shape = dir.filePath(QStringLiteral("Ruta/shapes/casa.s"));

    dialogs.chooseFile(QStringLiteral("/usr/local/bin/visor-formas"));
    window->mnursv->trigger();
    click(window->Command1);
    dialogs.chooseFile(QStringLiteral("/opt/visor/Lunetta.exe"));
    window->mnursv->trigger();
    // Command1 is pressed once for each stored viewer, so there are two launches in this order.
    click(window->Command1);

    ASSERT_EQ(starter.launches.size(), 2u);
    EXPECT_EQ(starter.launches[0],
              (Launch{QStringLiteral("/usr/local/bin/visor-formas"), {shape}}));
    // For the .exe choice, the program started is the wine found on the PATH, and the chosen .exe
    // is its first argument.
    EXPECT_EQ(starter.launches[1].program, wine);
    EXPECT_EQ(starter.launches[1].arguments.value(0), u"/opt/visor/Lunetta.exe");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HelpEntries, HelpOpensTheGuideOrSaysWhereToGetAReader) {
    EXPECT_EQ(window->mnuayuda->shortcut(), QKeySequence(Qt::Key_F1));
    window->mnuayuda->trigger();
    ASSERT_EQ(desktop.opened.size(), 1u);
    // The guide is opened as a local-file URL of ayuda.pdf in the data folder.
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(dataFile(QStringLiteral("ayuda.pdf"))));
    EXPECT_TRUE(dialogs.messages.empty());

    // With the desktop failing, the second trigger shows the reader notice, which ends with
    // pdfReaderSite(); \r\n separates its lines.
    desktop.succeed = false;
    window->mnuayuda->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              (MessageRequest{QStringLiteral("Imposible de cargar el PDF de Ayuda.\r\nSi no tiene "
                                             "instalado Adobe Acrobat Reader, descarguelo gratis "
                                             "de ") +
                                  pdfReaderSite(),
                              QStringLiteral("Kestrin 1.0 - Error"), Icon::critical, Buttons::ok,
                              Answer::ok}));
}

TEST_F(HelpEntries, WebEntriesOpenTheirAddressesOrSayTheBrowserFailed) {
    window->mnuweb->trigger();
    window->mnucomunidad->trigger();
    ASSERT_EQ(desktop.opened.size(), 2u);
    EXPECT_EQ(desktop.opened[0], QUrl(authorsSite()));
    EXPECT_EQ(desktop.opened[1], QUrl(communitySite()));
    EXPECT_TRUE(dialogs.messages.empty());

    desktop.succeed = false;
    window->mnuweb->trigger();
    window->mnucomunidad->trigger();
    // One failure notice per entry, both the same.
    EXPECT_EQ(dialogs.messages, (std::vector<MessageRequest>{browserFailed, browserFailed}));
}

TEST_F(HelpEntries, AboutBoxNamesTheProgramTheNoticeAndTheSite) {
    window->mnuacercade->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(
        dialogs.messages[0],
        (MessageRequest{QStringLiteral("Kestrin 1.0\r\nSoftware para el manejo de los "
                                       "archivos *.ref de Microsoft Train Simulator\r\n\r\n") +
                            rightsNotice() + QStringLiteral("\r\nSitio Web: ") + authorsSite() +
                            QStringLiteral("\r\n"),
                        QStringLiteral("Kestrin 1.0 - Acerca de"), Icon::information, Buttons::ok,
                        Answer::ok}));
    // The about box only shows its message and opens no address.
    EXPECT_TRUE(desktop.opened.empty());
}

// The addresses are real ones: web pages, or the guide when the build names no site.
TEST(Addresses, AreWebPagesOrTheGuide) {
    for (const QString& address : {communitySite(), pdfReaderSite()})
        EXPECT_TRUE(address.startsWith(u"https://")) << address.toStdString();
    const QUrl authors(authorsSite());
    // authorsSite may point to the local guide; any other value must be an https address.
    if (authors.isLocalFile())
        EXPECT_EQ(authors, QUrl::fromLocalFile(dataFile(QStringLiteral("ayuda.pdf"))));
    else
        EXPECT_TRUE(authors.scheme() == u"https") << authors.toString().toStdString();
    EXPECT_FALSE(rightsNotice().isEmpty());
}

TEST(SystemDesktopTest, MissingDocumentIsAFailureWithoutAskingTheDesktop) {
    QTemporaryDir empty;
    SystemDesktop desktop;
    // A local file that does not exist fails at once.
    EXPECT_FALSE(desktop.openUrl(QUrl::fromLocalFile(empty.filePath(QStringLiteral("ayuda.pdf")))));
    EXPECT_FALSE(desktop.openUrl(QUrl::fromLocalFile(empty.path()))); // a folder is no document
}

// The guide beside the program is generated from its source at every build; read back as
// text, it explains every entry of the main window's menus.
TEST_F(HelpEntries, GuideNamesEveryMenuEntry) {
    const QString guide = dataFile(QStringLiteral("ayuda.pdf"));
    ASSERT_TRUE(QFile::exists(guide)) << guide.toStdString();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is needed; scripts/setup "
                                         "installs it";
    const kestrin::test::ProgramRun reader = kestrin::test::runProgram(
        pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), guide, QStringLiteral("-")});
    ASSERT_EQ(reader.status, 0) << reader.err.constData();
    QString text = QString::fromUtf8(reader.out);
    // Every run of whitespace, including line breaks from the PDF layout, becomes one space, so a
    // caption broken across lines still matches.
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    EXPECT_GT(text.size(), 20000) << "a guide, not a stub";

    QStringList missing;
    int entries = 0;
    for (QAction* menu : window->menuBar()->actions()) {
        QStringList captions{menu->text()};
        // The menu's own title comes first, then every action of its submenu except separators.
        for (QAction* a : menu->menu()->actions())
            if (!a->isSeparator()) captions.append(a->text());
        // The title is not counted: a title with five entries adds five.
        entries += int(captions.size()) - 1;
        for (QString caption : captions)
            if (!text.contains(caption.remove(u'&'))) missing.append(caption);
    }
    // At least 17 entries across all the menus must be present.
    EXPECT_GE(entries, 17);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u", ").toStdString();
}

} // namespace
} // namespace kestrin::test
