// The export dialog and the missing-files report, driven through their widgets.

#include "core/comparacion.h"
#include "core/refformat.h"
#include "support.h"
#include "ui/comparar.h"
#include "ui/exportar.h"

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

using namespace kestrin;
using namespace kestrin::test;

namespace {

// The success message of a completed export, compared whole: text, caption, icon, buttons and
// answer.
const MessageRequest saved{QStringLiteral("Archivo guardado con éxito"),
                           QStringLiteral("Kestrin 1.0 - Información"), Icon::information,
                           Buttons::ok, Answer::ok};

// An unreadable or absent file yields "(none)", so a comparison fails with a visible value rather
// than an empty one.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// Opens the sample catalogue through the menu, then clears the recorded dialogs so each test sees
// only the requests the export dialog itself makes.
class ExportDialog : public EditorTest {
protected:
    std::unique_ptr<exportar> dialog;

    void SetUp() override {
        EditorTest::SetUp();
        writeRef(ref, sample());
        openThroughMenu(ref);
        dialogs.clearShown();
        dialog = std::make_unique<exportar>(*window);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override {
        // The dialog was built over *window, so it is released before the base teardown runs.
        dialog.reset();
        EditorTest::TearDown();
    }
    // Clicks the centre of the row's rectangle in the viewport, the way a user marks an entry.
    void mark(int row) {
        QListWidget* list = dialog->List1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    QStringList marked() const {
        QStringList names;
        for (QListWidgetItem* item : dialog->List1->selectedItems())
            names.append(item->text());
        return names;
    }
    // Renders every catalogue row with that name through ref::escribirbloque, giving the text the
    // export must write for it.
    QString blocksOf(const QString& name) {
        QString text;
        for (const ObjectRecord& r : rowsNamed(name))
            ref::escribirbloque(text, r);
        return text;
    }
};

TEST_F(ExportDialog, OpensWithEveryNameUnmarkedAndInsertChosen) {
    EXPECT_EQ(dialog->windowTitle(), u"Kestrin 1.0 - Exportar");
    QStringList names;
    for (int i = 0; i < dialog->List1->count(); ++i)
        names.append(dialog->List1->item(i)->text());
    EXPECT_EQ(names, QStringList({"apartadero.s", "casa.s", "casa.s", "deposito.s", "Zorro.s"}));
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_TRUE(dialog->Option2->isChecked());
    EXPECT_FALSE(dialog->Option1->isChecked());
    EXPECT_EQ(dialog->Frame2->title(), u" Opciones de Exportación ");

    // The first select button marks all five entries; the second unmarks them and leaves no
    // current item.
    click(dialog->select[0]);
    EXPECT_EQ(marked().size(), 5);
    click(dialog->select[1]);
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_EQ(dialog->List1->currentItem(), nullptr);
}

TEST_F(ExportDialog, OverwriteWritesTheMarkedRowsAndCloses) {
    const QString out = dir.filePath("Otra/otra.ref");
    QDir().mkpath(dir.filePath("Otra"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x')); // a longer file: no trace of it may stay
    f.close();

    mark(4); // Zorro.s
    mark(1); // one entry of casa.s: both of its rows
    click(dialog->Option1);
    // The next file dialog returns this path, as if the user had chosen it.
    dialogs.chooseFile(out);
    click(dialog->Command1);

    ASSERT_EQ(dialogs.files.size(), 1u);
    // Exactly one save request is made, starting in the catalogue's folder with the REF filter and
    // default suffix "ref".
    EXPECT_EQ(
        dialogs.files[0],
        (FileRequest{FileRequest::Kind::save, QStringLiteral("Guardar como"), window->carpetaref(),
                     QStringLiteral("Archivos REF |*.ref"), true, QStringLiteral("ref")}));
    EXPECT_EQ(dialogs.messages, std::vector<MessageRequest>{saved});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The file holds the fixed header, a blank line, the marked names' blocks and a final CRLF,
    // with nothing left of the 4096 bytes before it. casa.s comes before Zorro.s although Zorro.s
    // was marked first, so the blocks follow list order, not click order.
    EXPECT_EQ(contents(out), ("SIMISA@@@@@@@@@@JINX0r1t______\r\n\r\n" + blocksOf("casa.s") +
                              blocksOf("Zorro.s") + "\r\n")
                                 .toLatin1());
}

TEST_F(ExportDialog, CancelOrFailureKeepsTheDialogAndItsMarks) {
    mark(0);
    // A null choice stands for the cancelled file dialog: no message, and the dialog stays open.
    dialogs.chooseFile(std::nullopt);
    click(dialog->Command1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialog->isVisible());

    // A folder where the file should go: the reason, not the success message.
    const QString folder = dir.filePath("carpeta.ref");
    QDir().mkpath(folder);
    dialogs.chooseFile(folder);
    click(dialog->Command1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, u"Kestrin 1.0 - Error");
    EXPECT_EQ(dialogs.messages[0].icon, Icon::critical);
    // The error names the path in native separators.
    EXPECT_TRUE(dialogs.messages[0].text.contains(QDir::toNativeSeparators(folder)));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(marked(), QStringList({"apartadero.s"}));
    // The failed save leaves the folder in place.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Creates Ruta/SHAPES holding empty Casa.S and apartadero.s before the catalogue is opened. That
// gives the report two of the sample's names to find and two to miss.
class ReportDialog : public EditorTest {
protected:
    std::unique_ptr<comparar> dialog;

    void SetUp() override {
        EditorTest::SetUp();
        QDir route(dir.filePath("Ruta"));
        route.mkpath("SHAPES");
        for (const char* file : {"SHAPES/Casa.S", "SHAPES/apartadero.s"})
            QFile(route.filePath(file)).open(QIODevice::WriteOnly);
        writeRef(ref, sample());
        openThroughMenu(ref);
        dialogs.clearShown();
        dialog = std::make_unique<comparar>(*window);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override {
        dialog.reset();
        EditorTest::TearDown();
    }
    // The colour and font of the text at the start of `words` in the box.
    QTextCharFormat formatAt(const QString& words) {
        // find selects the first match; a null cursor means the words are not in the box, and the
        // EXPECT names them before the format is read.
        QTextCursor cursor = dialog->rtb1->document()->find(words);
        EXPECT_FALSE(cursor.isNull()) << words.toStdString();
        return cursor.charFormat();
    }
};

TEST_F(ReportDialog, ShowsTheMissingFilesInColour) {
    EXPECT_EQ(dialog->windowTitle(), u"Kestrin 1.0 - Comparación");
    const QString text = dialog->rtb1->toPlainText();
    // The date varies, so only its label is checked.
    EXPECT_TRUE(text.startsWith(" Kestrin 1.0 - Comparación\n Fecha: ")) << text.toStdString();
    // Casa.S on disk counts for casa.s, so names match without case; only deposito.s and Zorro.s
    // are missing.
    EXPECT_TRUE(text.contains("\n Archivo: ruta.ref\n\n NO SE HAN ENCONTRADO LOS SIGUIENTES "
                              "ARCHIVOS:\n\n deposito.s\n Zorro.s\n\n Visite "))
        << text.toStdString();
    const QTextCharFormat heading = formatAt("Kestrin 1.0");
    EXPECT_EQ(heading.foreground().color(), QColor(255, 102, 0));
    EXPECT_EQ(heading.fontFamilies().toStringList(), QStringList("Tahoma"));
    EXPECT_EQ(heading.fontPointSize(), 10);
    EXPECT_EQ(formatAt("deposito.s").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatAt("Visite").foreground().color(), QColor(0, 0, 255));
}

TEST_F(ReportDialog, SavesRichOrPlainTextAndStaysOpen) {
    const QString rich = dir.filePath("INFORME.RTF"), plain = dir.filePath("informe.txt");
    // Three queued choices serve the three clicks in order: the upper-case .RTF name, the .txt
    // name, then a cancel that writes nothing and says nothing.
    dialogs.chooseFile(rich).chooseFile(plain).chooseFile(std::nullopt);
    click(dialog->Command1);
    click(dialog->Command1);
    click(dialog->Command1);
    ASSERT_EQ(dialogs.files.size(), 3u);
    EXPECT_EQ(
        dialogs.files[0],
        (FileRequest{FileRequest::Kind::save, QStringLiteral("Guardar como"), QString(),
                     QStringLiteral("Archivos RTF |*.rtf|Archivos TXT|*.txt"), false, QString()}));
    // The extension picks the format: the .RTF file is rich text carrying red in its colour table,
    // while the .txt file is plain.
    EXPECT_TRUE(contents(rich).startsWith("{\\rtf1"));
    EXPECT_TRUE(contents(rich).contains("\\red255\\green0\\blue0;"));
    const QByteArray text = contents(plain);
    // The plain file uses CRLF line ends; turned back to LF it equals the box's text.
    EXPECT_EQ(QString::fromUtf8(text).replace("\r\n", "\n"), dialog->rtb1->toPlainText());
    EXPECT_TRUE(text.contains("\r\n deposito.s\r\n Zorro.s\r\n"));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dialog->isVisible());

    // A save that fails says why, and the dialog stays.
    dialogs.chooseFile(dir.filePath("no/such/folder/informe.txt"));
    // The folder does not exist, so the write fails.
    click(dialog->Command1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, u"Kestrin 1.0 - Error");
    EXPECT_TRUE(dialog->isVisible());

    click(dialog->Command2); // "&Salir"
    EXPECT_FALSE(dialog->isVisible());
}

// The two menu entries open their dialogs modally over the main window.
TEST_F(EditorTest, ToolsMenuOpensExportAndReport) {
    writeRef(ref, sample());
    openThroughMenu(ref);
    for (QAction* entry : {window->mnuexportar, window->mnucomparar}) {
        QString opened;
        // A zero-delay timer fires once trigger has entered the modal dialog's loop. It records
        // the dialog's object name and closes it so that trigger returns. With no modal open,
        // opened stays empty and the check fails.
        QTimer::singleShot(0, [&opened] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            opened = modal->objectName();
            modal->close();
        });
        entry->trigger();
        EXPECT_EQ(opened, entry == window->mnuexportar ? u"exportar" : u"comparar");
    }
}

} // namespace
