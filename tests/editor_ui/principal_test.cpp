// The main window: its controls and menus, the state table, and the open, save, save as and
// quit flows with every message they show.

#include "core/funciones.h"
#include "core/settings.h"
#include "support.h"
#include "ui/barraestado.h"
#include "ui/camposobjeto.h"
#include "ui/nuevoobjeto.h"
#include "ui/presentacion.h"
#include "ui/qtdialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <orvix/sfCanvas.h>

using namespace kestrin;
using namespace kestrin::test;

namespace {

// The box that follows each successful save, compared whole in several tests.
const MessageRequest savedOk{QStringLiteral("Archivo guardado con éxito"),
                             QStringLiteral("Kestrin 1.0 - Información"), Icon::information,
                             Buttons::ok, Answer::ok};
// The notice shown when no install folder can be found, as in these tests where none is set up.
const MessageRequest noInstallFolder{
    QStringLiteral("No se ha podido determinar la ruta del Train Simulator.\r\nEspecifique una "
                   "ruta en el menú Opciones>Ruta MSTS"),
    QStringLiteral("Kestrin 1.0 - Aviso"), Icon::critical, Buttons::ok, Answer::ok};
// The quit question: three buttons, with Yes as the default answer.
const MessageRequest quitQuestion{
    QStringLiteral("¿Desea guardar los datos en el REF antes de salir?"),
    QStringLiteral("Kestrin 1.0 - Confirmación"), Icon::exclamation, Buttons::yesNoCancel,
    Answer::yes};

// Reads a file's bytes, or an empty array when it cannot be opened, so before-and-after
// comparisons also work on a path that is missing or is a folder.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when all four are enabled: the Insertar and Herramientas menus, through their menu
// actions, and both save entries; menusDisabled needs all four off, so a mixed state fails both.
bool menusEnabled(principal& w) {
    return w.mnuinsertarsup->menuAction()->isEnabled() &&
           w.mnuherramientas->menuAction()->isEnabled() && w.mnuguardar->isEnabled() &&
           w.mnuguardarcomo->isEnabled();
}
bool menusDisabled(principal& w) {
    return !w.mnuinsertarsup->menuAction()->isEnabled() &&
           !w.mnuherramientas->menuAction()->isEnabled() && !w.mnuguardar->isEnabled() &&
           !w.mnuguardarcomo->isEnabled();
}

// Drags `paths` over the window and drops them, as a file manager does, and lets the
// opening that follows the drop run. False when the window would not take the drag.
bool dropFiles(principal& window, const QStringList& paths) {
    // The file URLs go into the drag data the way a file manager puts them there.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    const QPoint at(window.width() / 2, window.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // A refused enter means the window would not take the drag, so no drop is sent.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    // Lets any work the drop queued run before the result is read.
    QApplication::processEvents();
    return drop.isAccepted();
}

using MainWindow = EditorTest;

TEST_F(MainWindow, StartsWithNoFileOpen) {
    principal& w = *window;
    // Before any opening only Abrir REF is usable, both detail frames are disabled and the
    // progress bar sits at 0.
    EXPECT_EQ(w.windowTitle(), u"Kestrin 1.0");
    EXPECT_EQ(w.barraestado->panel(1), u"Debe abrir un archivo REF");
    EXPECT_EQ(w.barraestado->panel(2), QString());
    EXPECT_EQ(w.barraestado->panel(3), QString());
    EXPECT_TRUE(menusDisabled(w));
    EXPECT_TRUE(w.mnuabrirref->isEnabled());
    EXPECT_FALSE(w.Frame4->isEnabled());
    EXPECT_FALSE(w.Frame5->isEnabled());
    EXPECT_EQ(w.progreso->value(), 0);

    // Menus: names, captions and shortcuts, in order.
    struct Entry {
        QMenu* menu;
        const char* caption;
        QStringList entries; // "name|caption|shortcut"
    } menus[] = {
        {w.mnuarchivo,
         "&Archivo",
         {"mnuabrirref|A&brir REF|", "mnuguardar|&Guardar REF|", "mnuguardarcomo|Guardar &Como|",
          "mnusalir|&Salir|"}},
        {w.mnuinsertarsup,
         "&Insertar",
         {"mnuinsertar|I&nsertar Objeto|F5", "mnuinsertarmasivo|Insertar &Modo Masivo|"}},
        {w.mnuherramientas,
         "&Herramientas",
         {"mnubuscar|&Buscar Objeto|F8", "mnuimportar|I&mportar Datos|",
          "mnuexportar|&Exportar Datos|", "mnucomparar|&Comparar Archivos|",
          "mnuclases|&Clases Usadas|"}},
        {w.mnuopciones, "&Opciones", {"mnursv|Ruta Lunetta|", "mnurutamsts|Ruta MSTS|"}},
        {w.mnuayudasup,
         "A&yuda",
         {"mnuayuda|&Ayuda|F1", "espace1||", "mnuweb|&Web Autor...|",
          "mnucomunidad|Web C&omunidad...|", "espace||", "mnuacercade|A&cerca de...|"}},
    };
    // Each menu's actions are read as "objectName|text|shortcut"; a separator shows only its name,
    // as espace1 and espace do.
    for (const Entry& m : menus) {
        EXPECT_EQ(m.menu->title(), QString::fromUtf8(m.caption));
        QStringList shown;
        for (const QAction* a : m.menu->actions())
            shown.append(a->objectName() + u'|' + a->text() + u'|' + a->shortcut().toString());
        EXPECT_EQ(shown, m.entries);
    }

    // The fixed lists of the detail panel.
    const auto items = [](QComboBox* box) {
        QStringList all;
        for (int i = 0; i < box->count(); ++i)
            all.append(box->itemText(i));
        return all;
    };
    EXPECT_EQ(items(w.Frame4->surtidor), (QStringList{" ", "Carbón", "Diesel", "Agua"}));
    EXPECT_EQ(items(w.Frame4->sombra), (QStringList{" ", "Dinámica", "Recta", "Redonda"}));
    EXPECT_EQ(items(w.Frame4->alineacion), (QStringList{" ", "Ninguna", "Centrar"}));
    // The nine type names in order; the insert dialog test counts the same nine.
    EXPECT_EQ(items(w.Frame4->tipo),
              (QStringList{"Carspawner", "Dyntrack", "Hazard", "LevelCr", "PickUp", "Platform",
                           "Siding", "Static", "Transfer"}));
    EXPECT_EQ(w.Command3->text(), u"&Guardar Cambios");
    EXPECT_EQ(w.Command2->text(), u"&Eliminar Objeto del REF");
    EXPECT_EQ(w.Command1->text(), u"&Ver Objeto en Lunetta");
    // The 3D canvas sits inside Frame3.
    EXPECT_EQ(w.sfCanvas1->parentWidget(), w.Frame3);

    // Frames, status panels with their tips, and the fields' fonts with every caption whole.
    const QGroupBox* frames[] = {w.Frame1, w.Frame4, w.Frame5, w.Frame3, w.Frame2};
    // The titles are compared with their padding spaces.
    QStringList titles;
    for (const QGroupBox* f : frames)
        titles.append(f->objectName() + u'|' + f->title());
    EXPECT_EQ(titles, (QStringList{"Frame1|Objetos", "Frame4| Datos ", "Frame5| Opciones ",
                                   "Frame3| Visor 3D ", "Frame2|Estado"}));
    QStringList tips;
    // The three status panels are found by object name, panel1 to panel3.
    for (const char* panel : {"panel1", "panel2", "panel3"})
        tips.append(w.barraestado->findChild<QWidget*>(panel)->toolTip());
    EXPECT_EQ(tips,
              (QStringList{"ruta archivo REF cargado", "numero de lineas", "numero objetos"}));
    // Exact point sizes: the description label at 9.75 and the shadow list at 8.25, with the
    // description field bold.
    EXPECT_EQ(w.Frame4->descripcionLabel->font().pointSizeF(), 9.75);
    EXPECT_EQ(w.Frame4->sombra->font().pointSizeF(), 8.25);
    EXPECT_TRUE(w.Frame4->descripcion->font().bold());
    EXPECT_EQ(cutCaptions(w.Frame4), QStringList());
}

TEST_F(MainWindow, OpenFillsListStatusAndMenus) {
    writeRef(ref, sample());
    openThroughMenu(ref);
    principal& w = *window;

    // No simulator anywhere: the user is told and the dialog starts in the current folder.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], noInstallFolder);
    ASSERT_EQ(dialogs.files.size(), 1u);
    EXPECT_EQ(dialogs.files[0],
              (FileRequest{FileRequest::Kind::open, QStringLiteral("Kestrin 1.0 - Abrir Archivo"),
                           QDir::currentPath() + u'/', QStringLiteral("Archivos REF |*.ref"), false,
                           QString()}));

    // The title carries the file name only, panel 1 the full path in native separators, and
    // carpetaref its folder with a trailing slash.
    EXPECT_EQ(w.windowTitle(), u"Kestrin 1.0 - ruta.ref");
    EXPECT_EQ(w.barraestado->panel(1), QDir::toNativeSeparators(ref));
    EXPECT_EQ(w.carpetaref(), dir.filePath(QStringLiteral("Ruta/")));
    // The expected count comes from the file itself: the first two bytes are skipped, the rest
    // read as UTF-16 and its "\r\n" pairs counted; with n pairs panel 2 reads "n líneas".
    const qsizetype lines =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(contents(ref).constData() + 2),
                           (contents(ref).size() - 2) / 2)
            .count(QStringLiteral("\r\n"));
    EXPECT_EQ(w.barraestado->panel(2), QString::number(lines) + QStringLiteral(" líneas"));
    // Sorted letter case aside, both rows of casa.s, the empty name left out.
    EXPECT_EQ(listed(), (QStringList{"apartadero.s", "casa.s", "casa.s", "deposito.s", "Zorro.s"}));
    // Panel 3 counts the listed names, five here.
    EXPECT_EQ(w.barraestado->panel(3), u"5 objetos");
    QStringList clases;
    for (int i = 0; i < w.Frame4->clase->count(); ++i)
        clases.append(w.Frame4->clase->itemText(i));
    // The clase box holds the catalogue's distinct classes, sorted.
    EXPECT_EQ(clases, (QStringList{"Animales", "Casas", "Surtidores", "Varios"}));
    EXPECT_TRUE(menusEnabled(w));
    EXPECT_EQ(w.progreso->value(), 0);
    // A fresh opening leaves no change flagged.
    EXPECT_FALSE(w.cambios());
}

TEST_F(MainWindow, OpenDialogStartsInTheRoutesOfTheInstallFolder) {
    const QString msts = dir.filePath(QStringLiteral("MSTS"));
    // writeRef only makes files here: Train.exe and LAUNCHER.EXE are accepted in these letter
    // cases, and Routes/x makes the Routes folder exist.
    for (const char* name : {"/Train.exe", "/LAUNCHER.EXE", "/Routes/x"})
        writeRef(msts + QString::fromUtf8(name), {});
    settings::setRutamsts(msts);
    writeRef(ref, sample());
    openThroughMenu(ref);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(dialogs.files.size(), 1u);
    // With a valid setting no box is shown and the request starts in its Routes folder, ending in
    // a slash.
    EXPECT_EQ(dialogs.files[0].startFolder, msts + QStringLiteral("/Routes/"));
}

// Three refused openings after a good one: a cancelled file request, a file without the header
// line, and a folder named like a REF.
TEST_F(MainWindow, RefusedOpeningsChangeNothing) {
    writeRef(ref, sample());
    openThroughMenu(ref);
    const QString other = dir.filePath(QStringLiteral("otro.ref"));
    QFile bad(other);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no es un REF\r\n");
    bad.close();
    const QString folder = dir.filePath(QStringLiteral("carpeta.ref"));
    QDir().mkpath(folder);

    struct Case {
        const char* what;
        std::optional<QString> chosen;
        MessageRequest told; // the text up to the system's own reason, if any
    } cases[] = {
        {"cancelled",
         std::nullopt,
         {QStringLiteral("Ha cancelado el proceso de selección del archivo REF"),
          QStringLiteral("Kestrin 1.0 - Gestión de Errores"), Icon::exclamation, Buttons::ok,
          Answer::ok}},
        {"no header line", other,
         errorMessage(QStringLiteral("El archivo otro.ref no es un archivo REF: no contiene la "
                                     "línea SIMISA@@@@@@@@@@JINX0r1t______."))},
        {"unreadable", folder,
         errorMessage(QStringLiteral("No se puede leer el archivo ") +
                      QDir::toNativeSeparators(folder) + QStringLiteral(".\r\n"))},
    };
    // Each case triggers the menu again; whatever went wrong, title, path panel, list, rows and
    // menus must still be those of ruta.ref.
    for (const Case& c : cases) {
        dialogs.clearShown();
        dialogs.chooseFile(c.chosen);
        window->mnuabrirref->trigger();
        ASSERT_EQ(dialogs.messages.size(), 2u) << c.what; // install folder, then this
        MessageRequest shown = dialogs.messages[1];
        // Only the start of the text is fixed, since the system may add its own reason; the text
        // is then copied over so the other fields are compared whole.
        EXPECT_TRUE(shown.text.startsWith(c.told.text)) << c.what;
        shown.text = c.told.text;
        EXPECT_EQ(shown, c.told) << c.what;
        EXPECT_EQ(window->windowTitle(), u"Kestrin 1.0 - ruta.ref") << c.what;
        EXPECT_EQ(window->barraestado->panel(1), QDir::toNativeSeparators(ref)) << c.what;
        EXPECT_EQ(listed().size(), 5) << c.what;
        EXPECT_EQ(rowsNamed(QStringLiteral("casa.s")).size(), 2u) << c.what;
        EXPECT_TRUE(menusEnabled(*window)) << c.what;
    }
}

TEST_F(MainWindow, AnotherEditorHoldingTheCatalogueIsSaid) {
    // A second Catalogue on the same file makes the opening fail with a critical box; the window
    // stays with no file open and the held file is not deleted.
    Catalogue other = Catalogue::rebuild(catalogue); // as a second running editor would
    writeRef(ref, sample());
    openThroughMenu(ref);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].caption, u"Kestrin 1.0 - Error");
    EXPECT_EQ(dialogs.messages[1].icon, Icon::critical);
    EXPECT_TRUE(dialogs.messages[1].text.contains(QStringLiteral("Otro Kestrin")));
    EXPECT_EQ(window->barraestado->panel(1), u"Debe abrir un archivo REF");
    EXPECT_TRUE(menusDisabled(*window));
    EXPECT_TRUE(QFile::exists(catalogue));
}

TEST_F(MainWindow, CatalogueThatCannotBeMadeIsAnOpeningError) {
    // A plain file named "archivo" stands where a folder would be needed, so the catalogue path
    // below it cannot be made.
    const QString blocker = dir.filePath(QStringLiteral("archivo"));
    writeRef(blocker, {});
    // The fixture's window is replaced by one whose catalogue path lies under that file.
    window =
        std::make_unique<principal>(dialogs, starter, blocker + QStringLiteral("/kestrin.dre"));
    writeRef(ref, sample());
    openThroughMenu(ref);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    const MessageRequest& told = dialogs.messages[1];
    // Only the fixed start of the text is checked; the rest depends on the failure.
    EXPECT_TRUE(told.text.startsWith(QStringLiteral("error nº: 1 - descripcion: ")));
    // A bare box under the program's title, with an OK button.
    EXPECT_EQ(told, (MessageRequest{told.text, QStringLiteral("Kestrin 1.0"), Icon::none,
                                    Buttons::ok, Answer::ok}));
    EXPECT_EQ(window->barraestado->panel(1), u"Debe abrir un archivo REF");
    EXPECT_TRUE(menusDisabled(*window));
}

TEST_F(MainWindow, OpeningAnotherFileAsksToSaveTheChangedOne) {
    writeRef(ref, sample());
    openThroughMenu(ref);
    // The first opening is flagged changed; with Yes three boxes follow, of which the question and
    // the save box are checked.
    window->marcarcambios();
    const QString second = dir.filePath(QStringLiteral("segunda.ref"));
    writeRef(second, {row("Static", "uno.s", "A")});
    const QByteArray before = contents(ref);

    dialogs.clearShown();
    dialogs.answer(Answer::yes);
    openThroughMenu(second);
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[0],
              (MessageRequest{QStringLiteral("¿Desea guardar los cambios en el archivo ruta.ref?"),
                              QStringLiteral("Kestrin 1.0 - Confirmación"), Icon::exclamation,
                              Buttons::yesNo, Answer::yes}));
    EXPECT_EQ(dialogs.messages[1], savedOk);
    // ruta.ref is written again before the second file opens.
    EXPECT_NE(contents(ref), before); // written again, in name order
    EXPECT_EQ(listed(), QStringList{"uno.s"});
    // The file just read has nothing to save: quitting would not offer to write it again.
    EXPECT_FALSE(window->cambios());

    // Second round with No: segunda.ref is not rewritten and ruta.ref opens again with its five
    // names.
    window->marcarcambios();
    dialogs.clearShown();
    dialogs.answer(Answer::no);
    const QByteArray secondBefore = contents(second);
    openThroughMenu(ref);
    EXPECT_EQ(contents(second), secondBefore);
    EXPECT_EQ(listed().size(), 5);
}

TEST_F(MainWindow, DroppedFileOpensThroughTheSameFlow) {
    writeRef(ref, sample());
    openThroughMenu(ref);
    window->marcarcambios();
    const QString second = dir.filePath(QStringLiteral("segunda.ref"));
    writeRef(second, {row("Static", "uno.s", "A")});
    const QByteArray before = contents(ref);

    // Several files, or something that is not a file, are not taken.
    EXPECT_FALSE(dropFiles(*window, {second, ref}));
    QMimeData text;
    text.setText(QStringLiteral("ruta.ref"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    // Plain text carries no file URL, so the enter is refused too.
    EXPECT_FALSE(enter.isAccepted());

    // A file that is not a REF is refused before anything is asked.
    const QString picture = dir.filePath(QStringLiteral("foto.png"));
    // Opening for writing creates the empty file, and the temporary closes it at the end of the
    // statement.
    QFile(picture).open(QIODevice::WriteOnly);
    dialogs.clearShown();
    // The drop is taken, but the file is checked before the changes question: one box only, and
    // ruta.ref stays open.
    EXPECT_TRUE(dropFiles(*window, {picture}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(u"no es un archivo REF"));
    EXPECT_EQ(window->rutaref(), QFileInfo(ref).canonicalFilePath());

    // A REF file: the question about the changes, the save, then the opening.
    dialogs.clearShown();
    dialogs.answer(Answer::yes);
    EXPECT_TRUE(dropFiles(*window, {second}));
    // Just two boxes: with the path coming from the drop there is no file request and no
    // install-folder notice.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("¿Desea guardar los cambios en el archivo ruta.ref?"));
    EXPECT_EQ(dialogs.messages[1], savedOk);
    EXPECT_NE(contents(ref), before);
    EXPECT_EQ(window->rutaref(), QFileInfo(second).canonicalFilePath());
    EXPECT_EQ(listed(), QStringList{"uno.s"});
}

TEST_F(MainWindow, BlocksLeftOutAreToldOnceAfterTheOpening) {
    QString text = QStringLiteral("SIMISA@@@@@@@@@@JINX0r1t______\r\n\r\n"
                                  "Static (\r\n\tFileName ( bueno.s )\r\n)\r\n");
    for (int i = 0; i < 7; ++i) // lines 6, 9, ... 24
        text += QStringLiteral("Static %1 (\r\n\tFileName sin-parentesis.s\r\n)\r\n").arg(i);
    QDir().mkpath(QFileInfo(ref).path());
    QFile f(ref);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written as Latin-1 bytes directly, not through writeRef, to get the malformed blocks.
    f.write(text.toLatin1());
    f.close();

    // abrirarchivo opens the path at once, with no file request and no changes question.
    window->abrirarchivo(ref);
    EXPECT_EQ(listed(), QStringList{"bueno.s"});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // One box after the opening: the first five skipped blocks with their line and opening text,
    // then the rest as a count, 7 - 5 = 2.
    EXPECT_EQ(
        dialogs.messages[0],
        (MessageRequest{QStringLiteral("No se han podido leer 7 bloques del archivo ruta.ref; "
                                       "al guardar el archivo REF no se escribirán:\r\n"
                                       "Línea 6: Static 0 (\r\nLínea 9: Static 1 (\r\n"
                                       "Línea 12: Static 2 (\r\nLínea 15: Static 3 (\r\n"
                                       "Línea 18: Static 4 (\r\n... y 2 más."),
                        QStringLiteral("Kestrin 1.0 - Aviso"), Icon::exclamation, Buttons::ok,
                        Answer::ok}));
}

TEST_F(MainWindow, OneFileShowsOnePathHoweverItWasReached) {
    writeRef(ref, sample());
    const QString link = dir.filePath(QStringLiteral("enlace"));
    // Reached through a linked folder, the file still shows its canonical path, and carpetaref is
    // the real folder.
    ASSERT_TRUE(QFile::link(QFileInfo(ref).path(), link));
    window->abrirarchivo(link + QStringLiteral("/ruta.ref"));
    const QString real = QFileInfo(ref).canonicalFilePath();
    EXPECT_EQ(window->barraestado->panel(1), QDir::toNativeSeparators(real));
    EXPECT_EQ(window->carpetaref(), QFileInfo(real).path() + u'/');
}

TEST_F(MainWindow, SaveWritesTheOpenFileAndClearsTheFlag) {
    writeRef(ref, sample());
    openThroughMenu(ref);
    window->catalogo()->remove(QStringLiteral("Zorro.s"));
    window->marcarcambios();
    dialogs.clearShown();
    // After removing Zorro.s and saving: one box, no flag, the file exactly as refFileBytes writes
    // the remaining objects, progress back to 0.
    window->mnuguardar->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], savedOk);
    EXPECT_FALSE(window->cambios());
    EXPECT_EQ(contents(ref), refFileBytes(window->catalogo()->allObjects()));
    EXPECT_EQ(window->progreso->value(), 0);
}

TEST_F(MainWindow, SaveThatCannotWriteSaysWhyAndKeepsTheFlag) {
    writeRef(ref, sample());
    openThroughMenu(ref);
    window->marcarcambios();
    // The open file's place is taken by a folder: nothing can be written there.
    QFile::remove(ref);
    QDir().mkpath(ref);
    dialogs.clearShown();
    window->mnuguardar->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, u"Kestrin 1.0 - Error");
    EXPECT_EQ(dialogs.messages[0].icon, Icon::critical);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("No se ha podido guardar el archivo ") + QDir::toNativeSeparators(ref)));
    // The failed save keeps the change flag, and the folder is left in place.
    EXPECT_TRUE(window->cambios());
    EXPECT_TRUE(QFileInfo(ref).isDir());

    // Quitting with Yes then keeps the window: the changes are still only here.
    dialogs.clearShown();
    dialogs.answer(Answer::yes);
    // close returns false after two boxes: the quit question and the save error.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(window->isVisible());

    // And opening another file with Yes stops there: no file dialog, the changes stay.
    dialogs.clearShown();
    dialogs.answer(Answer::yes);
    // With Yes the save is tried first; its failure stops the opening before any file request.
    window->mnuabrirref->trigger();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].caption, u"Kestrin 1.0 - Error");
    EXPECT_TRUE(dialogs.files.empty());
    EXPECT_TRUE(window->cambios());
    EXPECT_EQ(listed().size(), 5);
}

TEST_F(MainWindow, SaveAsWritesElsewhereAndLeavesTheOpenFile) {
    writeRef(ref, sample());
    openThroughMenu(ref);
    window->catalogo()->remove(QStringLiteral("Zorro.s"));
    window->marcarcambios();
    const QByteArray original = contents(ref);
    const QString copy = dir.filePath(QStringLiteral("copia.ref"));

    dialogs.clearShown();
    dialogs.chooseFile(copy);
    // Save As writes to the chosen copy but leaves the open file and its change flag as they were.
    window->mnuguardarcomo->trigger();
    ASSERT_EQ(dialogs.files.size(), 1u);
    // The request: save kind, title "Guardar como", starting in carpetaref, the REF filter, then
    // the two further fields as listed.
    EXPECT_EQ(
        dialogs.files[0],
        (FileRequest{FileRequest::Kind::save, QStringLiteral("Guardar como"), window->carpetaref(),
                     QStringLiteral("Archivos REF |*.ref"), true, QStringLiteral("ref")}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], savedOk);
    EXPECT_EQ(contents(copy), refFileBytes(window->catalogo()->allObjects()));
    EXPECT_EQ(contents(ref), original);
    EXPECT_TRUE(window->cambios());

    dialogs.clearShown();
    dialogs.chooseFile(std::nullopt); // cancelled: nothing said
    window->mnuguardarcomo->trigger();
    EXPECT_TRUE(dialogs.messages.empty());

    // Guardar still writes ruta.ref, which then matches the copy byte for byte.
    window->mnuguardar->trigger(); // still the opened file
    EXPECT_EQ(contents(ref), contents(copy));
}

TEST_F(MainWindow, ClosingFollowsTheStateTable) {
    // Each row sets whether a file is open and changed and the queued answer, then what close
    // returns, the boxes shown, whether the catalogue file is left and whether the REF was
    // rewritten; "changed, yes" shows the question and the save box, rewrites ruta.ref and leaves
    // no catalogue file.
    struct Case {
        const char* what;
        bool open, changed;
        std::optional<Answer> answer;
        bool closes;
        std::vector<MessageRequest> told;
        bool catalogueLeft;
        bool refWritten;
    } cases[] = {
        {"no file open", false, false, {}, true, {}, false, false},
        {"open, unchanged", true, false, {}, true, {}, true, false},
        {"changed, cancel", true, true, Answer::cancel, false, {quitQuestion}, true, false},
        {"changed, no", true, true, Answer::no, true, {quitQuestion}, true, false},
        {"changed, yes", true, true, Answer::yes, true, {quitQuestion, savedOk}, false, true},
    };
    for (const Case& c : cases) {
        // A fresh window per row, so one row's state does not reach the next.
        window = std::make_unique<principal>(dialogs, starter, catalogue);
        window->show();
        // With no file open, a catalogue file is left on disk beforehand; the table expects
        // closing to remove it.
        if (!c.open) Catalogue::rebuild(catalogue).close(); // a leftover from an earlier run
        writeRef(ref, sample());
        if (c.open) openThroughMenu(ref);
        if (c.changed) {
            window->catalogo()->remove(QStringLiteral("Zorro.s"));
            window->marcarcambios();
        }
        const QByteArray before = contents(ref);
        dialogs.clearShown();
        if (c.answer) dialogs.answer(*c.answer);
        EXPECT_EQ(window->close(), c.closes) << c.what;
        EXPECT_EQ(dialogs.messages, c.told) << c.what;
        EXPECT_EQ(QFile::exists(catalogue), c.catalogueLeft) << c.what;
        EXPECT_EQ(contents(ref) != before, c.refWritten) << c.what;
        // A window that refused to close is flagged again and closed with No, so it goes before
        // the next row replaces it.
        if (!c.closes) window->marcarcambios(), dialogs.answer(Answer::no), window->close();
    }
}

TEST_F(MainWindow, CommandLineFileOpensWithoutAskingAndF5InsertsModally) {
    writeRef(ref, sample());
    // The action is disabled with no file open, so this trigger does nothing.
    window->mnuinsertar->trigger(); // disabled with no file open: nothing happens
    window->abrirarchivo(ref);      // what `kestrin FILE.ref` does once the window is up
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.files.empty());
    EXPECT_EQ(listed().size(), 5);

    QString shown;
    // The zero timer runs inside the modal loop of the dialog that F5 opens, records its object
    // name and rejects it, so trigger returns.
    QTimer::singleShot(0, window.get(), [&] {
        QWidget* modal = QApplication::activeModalWidget();
        shown = modal ? modal->objectName() : QString();
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    });
    window->mnuinsertar->trigger();
    EXPECT_EQ(shown, u"nuevoobjeto");
    EXPECT_EQ(window->mnuinsertar->shortcut(), QKeySequence(Qt::Key_F5));
}

// The folder request starts at the stored setting; a chosen folder replaces it, and a cancelled
// request leaves it.
TEST_F(MainWindow, RutaMstsStoresTheChosenFolder) {
    settings::setRutamsts(QStringLiteral("/antes"));
    dialogs.chooseFolder(QStringLiteral("/juegos/msts"));
    window->mnurutamsts->trigger();
    ASSERT_EQ(dialogs.folders.size(), 1u);
    EXPECT_EQ(dialogs.folders[0].startFolder, u"/antes");
    EXPECT_EQ(settings::rutamsts(), u"/juegos/msts");
    dialogs.chooseFolder(std::nullopt);
    window->mnurutamsts->trigger();
    EXPECT_EQ(settings::rutamsts(), u"/juegos/msts");
}

TEST_F(MainWindow, RealRouteFileOpens) {
    const QString dk24 = QStringLiteral(KESTRIN_REALDATA "/ref/DK24.ref");
    // Skipped when the route data is not present.
    if (!QFile::exists(dk24)) GTEST_SKIP() << "no real data";
    openThroughMenu(dk24);
    EXPECT_EQ(window->barraestado->panel(3), u"5066 objetos"); // 5069 rows, three unnamed
    EXPECT_TRUE(menusEnabled(*window));
    // Screenshots only when KESTRIN_SHOTS names a folder: the window with the 41st row selected,
    // and a freshly built insert dialog.
    if (const QString shots = qEnvironmentVariable("KESTRIN_SHOTS"); !shots.isEmpty()) {
        clickRow(*window, window->objetos->item(40)->text());
        window->grab().save(shots + QStringLiteral("/principal.png"));
        nuevoobjeto dialog(*window);
        dialog.grab().save(shots + QStringLiteral("/nuevoobjeto.png"));
    }
}

TEST_F(MainWindow, StatusPanelsShowWholeInsideTheWindow) {
    writeRef(ref, sample());
    openThroughMenu(ref);
    // Six-digit texts test the room panels 2 and 3 get.
    window->barraestado->setPanel(2, QStringLiteral("100000 líneas"));
    window->barraestado->setPanel(3, QStringLiteral("100000 objetos"));
    QCoreApplication::processEvents();
    for (const char* name : {"panel1", "panel2", "panel3"}) {
        const auto* panel = window->barraestado->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(panel, nullptr) << name;
        const QRect where(panel->mapTo(window.get(), QPoint(0, 0)), panel->size());
        // Each panel's right edge stays at least 3 pixels from the window's edge.
        EXPECT_LE(where.right(), window->width() - 3) << name; // its frame clear of the edge
        // panel1 is left out of the width check; panels 2 and 3 must show their whole text.
        if (panel != window->barraestado->findChild<QLabel*>(QStringLiteral("panel1"))) {
            EXPECT_GE(panel->contentsRect().width(),
                      panel->fontMetrics().horizontalAdvance(panel->text()))
                << name;
        }
    }
}

// The toolkit's own boxes: centred on the window that asks, wherever it is now, and wide
// enough for the whole caption however short the text.
TEST(MessageBoxes, CentredOnTheirWindowAndAsWideAsTheirCaption) {
    QWidget owner;
    owner.setGeometry(380, 260, 700, 500);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // Moving after the first show checks that the box centres on the window's present place.
    owner.move(420, 300); // moved since it was first shown
    QCoreApplication::processEvents();
    QRect shown;
    int caption = 0;
    // The zero timer runs inside the box's modal loop: it records the frame and the caption width,
    // then presses OK.
    QTimer::singleShot(0, &owner, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->frameGeometry();
        caption = box->fontMetrics().horizontalAdvance(box->windowTitle());
        box->button(QMessageBox::Ok)->click();
    });
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.message(&owner, {QStringLiteral("Archivo guardado con éxito"),
                                       QStringLiteral("Kestrin 1.0 - Información"),
                                       Icon::information, Buttons::ok, Answer::ok}),
              Answer::ok);
    // The centres may differ by at most 4 pixels of Manhattan length, and the box must be at least
    // 100 pixels wider than its caption.
    EXPECT_LE((shown.center() - owner.frameGeometry().center()).manhattanLength(), 4)
        << shown.x() << "," << shown.y();
    EXPECT_GE(shown.width(), caption + 100);
}

TEST(Presentacion, ClosesItselfAfterTwoSeconds) {
    presentacion splash;
    // Timer1 is set to 2000 ms, and exec must end with Accepted on its own.
    EXPECT_EQ(splash.Timer1->interval(), 2000);
    QTimer::singleShot(5000, &splash, [&] { splash.done(-1); }); // a guard, not the check
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
}

} // namespace
