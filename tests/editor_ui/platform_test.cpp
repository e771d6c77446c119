// Settings, the case-insensitive path lookup and the install-folder search,
// each against files made in a temporary folder.

#include "core/catalogue.h"
#include "core/dialogs.h"
#include "core/programstart.h"
#include "core/rutasimulador.h"
#include "core/scripteddialogs.h"
#include "core/settings.h"
#include "temporary_home.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <orvix/pathcase.h>

using namespace kestrin;

namespace {

// Shared by the whole file; the settings test reads Kestrin's INI file from under its folder, so
// settings written by these tests land there.
const test::TemporaryHome home;

// Makes the parent folders, then creates or truncates the file and writes the bytes, empty by
// default; the file is closed when f goes out of scope.
void touch(const QString& path, const QByteArray& bytes = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Empties the user-scope INI settings of organisation and application "Kestrin", so a test starts
// from the defaults and leaves none of its values behind.
void clearSettings() {
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kestrin"),
              QStringLiteral("Kestrin"))
        .clear();
}

TEST(Settings, DefaultsAndRoundTrip) {
    clearSettings();
    // With nothing stored, lunetta reads as "error" and rutamsts has no value at all rather than
    // an empty one.
    EXPECT_EQ(settings::lunetta(), u"error");
    EXPECT_FALSE(settings::rutamsts().has_value());
    settings::setLunetta(QStringLiteral("/opt/visor/lunetta"));
    settings::setRutamsts(QStringLiteral("/juegos/msts"));
    EXPECT_EQ(settings::lunetta(), u"/opt/visor/lunetta");
    EXPECT_EQ(settings::rutamsts(), u"/juegos/msts");

    // Stored as the "opciones" section of Kestrin's INI file under the configuration folder.
    QSettings ini(home.dir.path() + QStringLiteral("/config/Kestrin/Kestrin.ini"),
                  QSettings::IniFormat);
    // The stored key is rutamsts inside the opciones section.
    EXPECT_EQ(ini.value(QStringLiteral("opciones/rutamsts")).toString(), u"/juegos/msts");
    clearSettings();
}

TEST(NoCasePaths, FindsNamesLetterCaseAside) {
    // Each case asks findNoCase for a path spelled in any letter case and expects the spelling
    // found on disk, or no value when a part is missing.
    QTemporaryDir root;
    const QString r = root.path();
    touch(r + QStringLiteral("/Route/SHAPES/Casa.s"));
    touch(r + QStringLiteral("/Route/SHAPES/a.s"));
    touch(r + QStringLiteral("/Route/SHAPES/A.s"));
    touch(r + QStringLiteral("/Route/Textures/x.ace"));

    struct Case {
        QString asked;
        std::optional<QString> found;
    } cases[] = {
        {r + "/Route/SHAPES/Casa.s", r + "/Route/SHAPES/Casa.s"},
        {r + "/route/shapes/CASA.S", r + "/Route/SHAPES/Casa.s"},
        {r + "/route/shapes/a.s", r + "/Route/SHAPES/a.s"}, // the exact name wins
        {r + "/route/shapes/A.s", r + "/Route/SHAPES/A.s"},
        {r + "/route/textures/", r + "/Route/Textures/"},
        {r + "/route/shapes/../TEXTURES/X.ACE", r + "/Route/SHAPES/../Textures/x.ace"},
        {r + "/route/shapes/nada.s", std::nullopt},
        {r + "/ruta/shapes/casa.s", std::nullopt},
        {QString(), std::nullopt},
    };
    // A trailing slash is kept; a ".." part is passed as written while the parts after it are
    // matched; a missing part anywhere, or an empty path, gives no value.
    for (const Case& c : cases)
        EXPECT_EQ(orvix::findNoCase(c.asked), c.found) << c.asked.toStdString();
    // resolveNoCase falls back to the asked path, unchanged, when nothing is found.
    EXPECT_EQ(orvix::resolveNoCase(r + "/route/shapes/nada.s"), r + "/route/shapes/nada.s");
    // fromDataPath turns the backslashes of a data path into slashes and keeps the trailing one.
    EXPECT_EQ(orvix::fromDataPath(QStringLiteral("..\\textures\\")), u"../textures/");
}

// The install folder search against a fake prefix in $WINEPREFIX and the settings file.
class InstallFolder : public ::testing::Test {
protected:
    // The prefix comes from WINEPREFIX and is deleted whole before and after each test, so it must
    // name a throwaway folder; msts is the install folder under its drive_c that the registry
    // value leads to.
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    QString msts =
        prefix + QStringLiteral("/drive_c/Program Files/Microsoft Games/Train Simulator");
    // A second temporary folder, for settings that point outside the prefix.
    QTemporaryDir other;

    void SetUp() override {
        QDir(prefix).removeRecursively();
        clearSettings();
    }
    void TearDown() override {
        QDir(prefix).removeRecursively();
        clearSettings();
    }
    // Writes the prefix's system.reg with one key holding the given Path; that file doubles its
    // backslashes, so the source literal "C:\\\\Program Files" puts C:\\Program Files into the
    // file.
    void registry(const QByteArray& path) {
        touch(prefix + QStringLiteral("/system.reg"),
              "WINE REGISTRY Version 2\n\n"
              "[Software\\\\Microsoft\\\\Microsoft Games\\\\Train Simulator\\\\1.0] 1\n"
              "\"Path\"=\"" +
                  path + "\"\n");
    }
    // TRAIN.EXE is made in every call, Launcher.exe only when launcher is true; the tests show a
    // folder is accepted only with both.
    static void programs(const QString& folder, bool launcher = true) {
        touch(folder + QStringLiteral("/TRAIN.EXE"));
        if (launcher) touch(folder + QStringLiteral("/Launcher.exe"));
    }
};

// The drive path maps into drive_c inside the prefix, and the folder comes back with a slash
// appended.
TEST_F(InstallFolder, RegistryFolderWithBothProgramsGetsASlash) {
    registry("C:\\\\Program Files\\\\Microsoft Games\\\\Train Simulator");
    programs(msts);
    ScriptedDialogs dialogs;
    EXPECT_EQ(rutasimulador(dialogs), msts + QStringLiteral("/"));
    EXPECT_TRUE(dialogs.messages.empty());
}

// A lower-case value with a trailing backslash leads to the same folder, still ending in a single
// slash.
TEST_F(InstallFolder, RegistryFolderIsFoundLetterCaseAside) {
    registry("c:\\\\program files\\\\microsoft games\\\\train simulator\\\\");
    programs(msts);
    ScriptedDialogs dialogs;
    EXPECT_EQ(rutasimulador(dialogs), msts + QStringLiteral("/"));
}

// The setting is returned when the registry gives no value or names a folder missing the launcher;
// the cases run in order, the second adding the registry to the state left by the first.
TEST_F(InstallFolder, SettingServesWhenTheRegistryDoesNot) {
    const QString setting = other.path() + QStringLiteral("/msts");
    programs(setting);
    settings::setRutamsts(setting);
    struct Case {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"no registry value", [] {}},
        {"registry folder without launcher.exe",
         [&] {
             registry("C:\\\\Program Files\\\\Microsoft Games\\\\Train Simulator");
             programs(msts, false);
         }},
    };
    for (const Case& c : cases) {
        c.arrange();
        ScriptedDialogs dialogs;
        EXPECT_EQ(rutasimulador(dialogs), setting) << c.what; // unchanged: no slash added
        EXPECT_TRUE(dialogs.messages.empty()) << c.what;
    }
}

// Two failures, two different boxes: nothing found anywhere, and a setting naming a folder without
// the programs.
TEST_F(InstallFolder, FailuresSayWhyAndGiveNothing) {
    const MessageRequest noFolder{
        QStringLiteral("No se ha podido determinar la ruta del Train Simulator.\r\nEspecifique "
                       "una ruta en el menú Opciones>Ruta MSTS"),
        QStringLiteral("Kestrin 1.0 - Aviso"), Icon::critical, Buttons::ok, Answer::ok};
    const MessageRequest badSetting{
        QStringLiteral("La ruta especificada en Opciones > Ruta MSTS es incorrecta.\r\n"
                       "Especifique una correcta al iniciar el programa"),
        QStringLiteral("Kestrin 1.0 - Aviso"), Icon::critical, Buttons::ok, Answer::ok};
    {
        ScriptedDialogs dialogs; // nothing anywhere: told, and the search goes on empty
        EXPECT_EQ(rutasimulador(dialogs), QString());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], noFolder);
    }
    {
        settings::setRutamsts(other.path()); // a folder without the programs
        ScriptedDialogs dialogs;
        EXPECT_EQ(rutasimulador(dialogs), QString());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], badSetting);
    }
}

// Same dialogs, two calls: the first fails, and once the prefix has the programs the second finds
// them although the setting still names the empty folder, so nothing is kept between calls.
TEST_F(InstallFolder, NothingIsCached) {
    ScriptedDialogs dialogs;
    settings::setRutamsts(other.path());
    EXPECT_EQ(rutasimulador(dialogs), QString());
    registry("C:\\\\Program Files\\\\Microsoft Games\\\\Train Simulator");
    programs(msts);
    EXPECT_EQ(rutasimulador(dialogs), msts + QStringLiteral("/"));
}

// Each "caption |pattern" pair becomes "caption (pattern)": "Objetos 3D |*.s| Texturas |*.ace"
// gives two filters, the space before each bar becoming the space before the parenthesis.
TEST(Dialogs, FiltersBecomeNameFilters) {
    EXPECT_EQ(nameFilters(QStringLiteral("Archivos REF |*.ref")),
              QStringList{QStringLiteral("Archivos REF (*.ref)")});
    EXPECT_EQ(
        nameFilters(QStringLiteral("Objetos 3D |*.s| Texturas |*.ace")),
        (QStringList{QStringLiteral("Objetos 3D (*.s)"), QStringLiteral("Texturas (*.ace)")}));
}

// Queued answers go, in order, to the boxes that ask: the OK-only error box returns ok without
// taking the queued No, which the yes/no box then returns; a file request with nothing queued
// gives no value and counts once in unexpected.
TEST(Dialogs, ScriptPlaysAnswersAndNotesSurprises) {
    ScriptedDialogs dialogs;
    dialogs.answer(Answer::no).chooseFile(QStringLiteral("/x.ref"));
    EXPECT_EQ(dialogs.message(nullptr, errorMessage(QStringLiteral("a"))), Answer::ok);
    EXPECT_EQ(dialogs.message(nullptr, {QStringLiteral("b"), caption(QStringLiteral("Aviso")),
                                        Icon::exclamation, Buttons::yesNo, Answer::no}),
              Answer::no);
    EXPECT_EQ(dialogs.file(nullptr, {}), u"/x.ref");
    EXPECT_TRUE(dialogs.unexpected().isEmpty());
    EXPECT_FALSE(dialogs.file(nullptr, {}));
    EXPECT_EQ(dialogs.unexpected().size(), 1);
}

// The shape path, spaces and all, travels as one argument; "/opt/lunetta" runs directly even with
// a wine program given, and "/x/Lunetta.EXE" runs directly when none is given.
TEST(ProgramStart, ViewerGetsTheShapeAsOneArgument) {
    const QString shape = QStringLiteral("/rutas/Mi Ruta/shapes/casa grande.s");
    EXPECT_EQ(
        launchOnFiles(QStringLiteral("/opt/lunetta"), {shape}, QStringLiteral("/usr/bin/wine")),
        (Launch{QStringLiteral("/opt/lunetta"), {shape}}));
    EXPECT_EQ(launchOnFiles(QStringLiteral("/x/Lunetta.EXE"), {shape}, QString()),
              (Launch{QStringLiteral("/x/Lunetta.EXE"), {shape}}));
#ifndef Q_OS_WIN
    // Outside Windows, a ".exe" viewer with a wine program given runs that program, with the
    // viewer as the first of two arguments.
    const Launch viaWine =
        launchOnFiles(QStringLiteral("/x/Lunetta.exe"), {shape}, QStringLiteral("/usr/bin/wine"));
    EXPECT_EQ(viaWine.program, u"/usr/bin/wine");
    ASSERT_EQ(viaWine.arguments.size(), 2);
    EXPECT_EQ(viaWine.arguments[0], u"/x/Lunetta.exe");
#endif
}

TEST(CatalogueFile, DiscardLeavesAHeldCatalogueAlone) {
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("kestrin.dre"));
    Catalogue held = Catalogue::rebuild(path);
    // discard refuses while another Catalogue holds the file and leaves it on disk; after close it
    // deletes the file, and on a missing file it still reports true.
    EXPECT_FALSE(Catalogue::discard(path));
    EXPECT_TRUE(QFile::exists(path));
    held.close();
    EXPECT_TRUE(Catalogue::discard(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(Catalogue::discard(path));
}

} // namespace
