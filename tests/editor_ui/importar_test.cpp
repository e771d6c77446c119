// Importing: the menu flow into `preimp`, the dialog's list and select buttons, the per-name
// overwrite question, names listed twice, a copy that fails, and every menu entry of these
// dialogs opening its window modally.

#include "core/funciones.h"
#include "support.h"
#include "ui/importar.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kestrin;
using namespace kestrin::test;

namespace {

// Runs `act` on the next modal window to open, then closes it if `act` left it open.
void whenModal(std::function<void(QWidget*)> act, QString* seen = nullptr) {
    // Polls every 10 ms because the modal window opens inside the very call that triggers it, and
    // that call only returns after the window closes.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        timer->stop();
        // The timer has no parent; once a modal is found it stops and deletes itself through the
        // event loop.
        timer->deleteLater();
        if (seen) *seen = modal->objectName();
        act(modal);
        // act may already have closed the window, for example by clicking its accept button, so
        // only a window still shown is closed.
        if (modal->isVisible()) modal->close();
    });
    timer->start();
}

// Opens the sample catalogue, then writes a second REF. It holds two nuevo.s rows, ZORRO.S (an
// upper-case spelling of the sample's Zorro.s), an existing casa.s and a row without a file name.
class Import : public EditorTest {
protected:
    QString other = dir.filePath(QStringLiteral("Otra/otra.ref"));
    std::unique_ptr<importar> dialog;

    void SetUp() override {
        EditorTest::SetUp();
        writeRef(ref, sample());
        openThroughMenu(ref);
        ObjectRecord zorro = row("Static", "ZORRO.S", "Nuevos", "importado");
        writeRef(other, {row("Static", "nuevo.s", "Nuevos", "uno"), zorro,
                         row("Static", "casa.s", "Nuevos", "importada"),
                         row("Static", "nuevo.s", "Nuevos", "dos"), row("Static", "", "Nuevos")});
        dialogs.clearShown();
    }
    void TearDown() override {
        dialog.reset();
        EditorTest::TearDown();
    }
    void openDialog() {
        // Loads the second file into the preimp table by passing its path with the "||preimp"
        // suffix, then shows the dialog over it.
        cargarref(*window->catalogo(), other + QStringLiteral("||preimp"));
        dialog = std::make_unique<importar>(*window);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    QStringList entries() const {
        QStringList all;
        for (int i = 0; i < dialog->List1->count(); ++i)
            all.append(dialog->List1->item(i)->text());
        return all;
    }
    void pick(int row) {
        QTest::mouseClick(dialog->List1->viewport(), Qt::LeftButton, {},
                          dialog->List1->visualItemRect(dialog->List1->item(row)).center());
    }
    // Descriptions of every row with that name, in the order rowsNamed returns them.
    QStringList descriptions(const char* name) {
        QStringList all;
        for (const ObjectRecord& r : rowsNamed(QString::fromUtf8(name)))
            all.append(r.descripcion);
        return all;
    }
};

const MessageRequest imported{QStringLiteral("Los datos han sido importados con éxito"),
                              QStringLiteral("Kestrin 1.0 - Aviso"), Icon::information, Buttons::ok,
                              Answer::ok};

TEST_F(Import, MenuReadsTheFileAndImportsTheChosenNames) {
    // Queued in the order asked: the file dialog returns the second REF, casa.s is answered No and
    // ZORRO.S Yes.
    dialogs.chooseFile(other).answer(Answer::no).answer(Answer::yes);
    QString seen;
    whenModal(
        [](QWidget* w) {
            auto* d = static_cast<importar*>(w);
            EXPECT_EQ(d->windowTitle(), u"Kestrin 1.0 - Importar");
            QStringList names;
            for (int i = 0; i < d->List1->count(); ++i)
                names.append(d->List1->item(i)->text());
            // Listed once per row, the nameless row left out.
            EXPECT_EQ(names, (QStringList{"casa.s", "nuevo.s", "nuevo.s", "ZORRO.S"}));
            // Entries 0, 1 and 3 are casa.s, one nuevo.s and ZORRO.S. The list is sorted without
            // case, since ZORRO.S comes after nuevo.s.
            d->List1->item(0)->setSelected(true);
            d->List1->item(1)->setSelected(true);
            d->List1->item(3)->setSelected(true);
            // Accepting imports the selection and closes the dialog, so whenModal finds nothing
            // left to close.
            click(d->Command1);
        },
        &seen);
    window->mnuimportar->trigger();

    EXPECT_EQ(seen, u"importar");
    ASSERT_EQ(dialogs.files.size(), 1u);
    EXPECT_EQ(dialogs.files[0].startFolder, window->carpetaref());
    EXPECT_EQ(dialogs.files[0].filter, u"Archivos REF |*.ref");
    EXPECT_EQ(dialogs.messages,
              (std::vector<MessageRequest>{overwrite(QStringLiteral("casa.s")),
                                           overwrite(QStringLiteral("ZORRO.S")), imported}));
    EXPECT_EQ(descriptions("casa.s"), (QStringList{"Casa roja", "Casa azul"})); // No: kept
    EXPECT_EQ(descriptions("nuevo.s"), (QStringList{"uno", "dos"}));            // both rows
    // The lower-case lookup finds ZORRO.S, so names match without case, and the old Zorro.s row is
    // gone.
    EXPECT_EQ(descriptions("zorro.s"), QStringList{"importado"});               // Yes: replaced
    // The import empties the preimp table and marks the catalogue as changed.
    EXPECT_TRUE(window->catalogo()->fileNames(Table::preimp).isEmpty());
    EXPECT_TRUE(window->cambios());
    // The imported row keeps its own spelling, ZORRO.S, in place of Zorro.s.
    EXPECT_EQ(listed(), (QStringList{"apartadero.s", "casa.s", "casa.s", "deposito.s", "nuevo.s",
                                     "nuevo.s", "ZORRO.S"}));
}

// Both entries of nuevo.s are picked. One overwrite question is asked, because the second entry
// meets the row the first just wrote. Either answer leaves both rows, "uno" and "dos".
TEST_F(Import, ANameListedTwiceEndsWithItsTwoRowsWhateverTheAnswer) {
    for (const Answer answer : {Answer::yes, Answer::no}) {
        // Clears what the previous pass imported, so each pass starts with no nuevo.s row.
        window->catalogo()->remove(QStringLiteral("nuevo.s"));
        // The preimp table was emptied by the last import, so it is loaded again.
        openDialog();
        click(dialog->select[0]);
        click(dialog->select[1]);
        EXPECT_TRUE(dialog->List1->selectedItems().isEmpty());
        pick(1);
        pick(2);
        dialogs.clearShown();
        // Only one answer is queued, matching the one question expected.
        dialogs.answer(answer);
        click(dialog->Command1);
        EXPECT_EQ(dialogs.messages,
                  (std::vector<MessageRequest>{overwrite(QStringLiteral("nuevo.s")), imported}));
        EXPECT_EQ(descriptions("nuevo.s"), (QStringList{"uno", "dos"}));
        EXPECT_FALSE(dialog->isVisible());
    }
}

// Even with nothing selected, accepting reports success, empties preimp and flags changes, while
// the catalogue keeps its five names.
TEST_F(Import, NothingSelectedStillEmptiesTheImportAndTellsSuccess) {
    openDialog();
    click(dialog->select[0]);
    EXPECT_EQ(dialog->List1->selectedItems().size(), 4);
    click(dialog->select[1]);
    click(dialog->Command1);
    EXPECT_EQ(dialogs.messages, std::vector<MessageRequest>{imported});
    EXPECT_TRUE(window->catalogo()->fileNames(Table::preimp).isEmpty());
    EXPECT_EQ(listed().size(), 5);
    EXPECT_TRUE(window->cambios());
}

TEST_F(Import, ACopyThatFailsIsToldAndKeepsTheOldRows) {
    openDialog();
    // From here on, storing a ZORRO.S row fails with a "disco lleno" error.
    refuseInsertsOf(*window->catalogo(), "ZORRO.S");
    // Entries 1 and 3: nuevo.s, then ZORRO.S.
    pick(1);
    pick(3);
    dialogs.answer(Answer::yes);
    click(dialog->Command1);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0], overwrite(QStringLiteral("ZORRO.S")));
    EXPECT_EQ(dialogs.messages[1].caption, u"Kestrin 1.0 - Error");
    EXPECT_TRUE(dialogs.messages[1].text.contains(u"ZORRO.S"));
    EXPECT_TRUE(dialogs.messages[1].text.contains(u"disco lleno"));
    EXPECT_EQ(descriptions("zorro.s"), QStringList{"d"});            // the old row
    EXPECT_EQ(descriptions("nuevo.s"), (QStringList{"uno", "dos"})); // copied before it
    EXPECT_TRUE(window->catalogo()->fileNames(Table::preimp).isEmpty());
    EXPECT_TRUE(window->cambios());
    // The dialog closes after the error all the same.
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(Import, CancelOrAFileThatIsNoRefShowsNoDialog) {
    // A file with the .ref extension but text content, rejected on what it holds.
    const QString notRef = dir.filePath(QStringLiteral("texto.ref"));
    QFile f(notRef);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hola");
    f.close();
    // The first menu use is cancelled; the second picks the text file.
    dialogs.chooseFile(std::nullopt).chooseFile(notRef);
    window->mnuimportar->trigger(); // cancelled: nothing said
    EXPECT_TRUE(dialogs.messages.empty());
    window->mnuimportar->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              errorMessage(QStringLiteral("El archivo texto.ref no es un archivo REF.")));
    // Neither attempt marks the catalogue as changed.
    EXPECT_FALSE(window->cambios());
}

TEST_F(Import, EachMenuEntryOpensItsDialogModally) {
    // Each menu action, paired with the object name its dialog must carry.
    const std::pair<QAction*, const char*> entries[] = {
        {window->mnuinsertarmasivo, "masivo"},
        {window->mnubuscar, "buscar"},
        {window->mnuclases, "clasesusadas"},
    };
    for (const auto& [action, name] : entries) {
        QString seen;
        // Nothing is done in the dialog; whenModal records its name and closes it.
        whenModal([](QWidget*) {}, &seen);
        action->trigger();
        EXPECT_EQ(seen, QString::fromUtf8(name));
    }
    EXPECT_EQ(window->mnubuscar->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
