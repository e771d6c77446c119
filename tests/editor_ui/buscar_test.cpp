// The search dialog: the catalogue's wildcards, the result list, Edit jumping to the object in
// the main window, Delete with its question, and the button states.

#include "support.h"
#include "ui/barraestado.h"
#include "ui/buscar.h"
#include "ui/camposobjeto.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kestrin;
using namespace kestrin::test;

namespace {

// Each test opens the sample REF plus a row whose name has an apostrophe, then shows the search
// dialog built on the main window.
class SearchDialog : public EditorTest {
protected:
    std::unique_ptr<buscar> dialog;

    void SetUp() override {
        EditorTest::SetUp();
        std::vector<ObjectRecord> rows = sample();
        rows.push_back(row("Static", "o'brien.s", "Casas"));
        writeRef(ref, rows);
        openThroughMenu(ref);
        // The messages from opening the file are dropped, so each test sees only the dialog's own
        // messages.
        dialogs.clearShown();
        dialog = std::make_unique<buscar>(*window);
        dialog->show();
        // Waits until the dialog is on screen so the simulated clicks reach it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override {
        // The dialog, built on *window, is reset before the base fixture's teardown runs.
        dialog.reset();
        EditorTest::TearDown();
    }
    // Types the pattern into Text1 and presses Command1 to search.
    void search(const QString& text) {
        dialog->Text1->setText(text);
        click(dialog->Command1);
    }
    QStringList results() const {
        QStringList names;
        for (int i = 0; i < dialog->List1->count(); ++i)
            names.append(dialog->List1->item(i)->text());
        return names;
    }
    void pick(int row) {
        QListWidgetItem* item = dialog->List1->item(row);
        // Clicks the centre of the row's rectangle inside the viewport, as a user would, so the
        // list's own selection handling runs.
        QTest::mouseClick(dialog->List1->viewport(), Qt::LeftButton, {},
                          dialog->List1->visualItemRect(item).center());
    }
};

const MessageRequest nothingFound{QStringLiteral("La búsqueda no ha producido ningún resultado."),
                                  QStringLiteral("Kestrin 1.0 - Resultado de la Búsqueda"),
                                  Icon::information, Buttons::ok, Answer::ok};

TEST_F(SearchDialog, PatternsUseTheCatalogueWildcards) {
    EXPECT_EQ(dialog->windowTitle(), u"Kestrin 1.0 - Búsqueda");
    EXPECT_FALSE(dialog->Command2->isEnabled());
    EXPECT_FALSE(dialog->Command3->isEnabled());
    // Results come sorted case-insensitively with duplicates kept: both casa.s rows appear, and
    // Zorro.s follows o'brien.s. A name without wildcards must match whole, so "casa" finds
    // nothing.
    struct Case {
        const char* pattern;
        QStringList found; // empty: the "nothing found" notice
    } cases[] = {
        {"*", {"apartadero.s", "casa.s", "casa.s", "deposito.s", "o'brien.s", "Zorro.s"}},
        {"CASA.S", {"casa.s", "casa.s"}},
        {"?orro.s", {"Zorro.s"}},
        {"[a-d]*", {"apartadero.s", "casa.s", "casa.s", "deposito.s"}},
        {"[!a-d]*.s", {"o'brien.s", "Zorro.s"}},
        {"o'*", {"o'brien.s"}},
        {"*#*", {}},
        {" ", {}}, // a blank is searched, not refused
        {"casa", {}},
    };
    for (const Case& c : cases) {
        dialogs.clearShown();
        search(QString::fromUtf8(c.pattern));
        EXPECT_EQ(results(), c.found) << c.pattern;
        // No result means the notice is shown, Text1 is cleared and Command2 and Command3 are
        // disabled; with results, the text stays and both buttons are enabled.
        const bool none = c.found.isEmpty();
        EXPECT_EQ(dialogs.messages,
                  none ? std::vector<MessageRequest>{nothingFound} : std::vector<MessageRequest>{})
            << c.pattern;
        EXPECT_EQ(dialog->Text1->text(), none ? QString() : QString::fromUtf8(c.pattern));
        EXPECT_EQ(dialog->Command2->isEnabled(), !none) << c.pattern;
        EXPECT_EQ(dialog->Command3->isEnabled(), !none) << c.pattern;
    }
}

TEST_F(SearchDialog, EmptyTextAndNoSelectionAreRefused) {
    // A first search fills the list, so the test can show that an empty search leaves it alone.
    search(QStringLiteral("casa.s"));
    dialog->Text1->clear();
    click(dialog->Command1);
    EXPECT_EQ(dialogs.messages,
              (std::vector<MessageRequest>{{QStringLiteral("Debe especificar alguna palabra"),
                                            QStringLiteral("Kestrin 1.0 - Aviso"),
                                            Icon::exclamation, Buttons::ok, Answer::ok}}));
    EXPECT_EQ(results(), (QStringList{"casa.s", "casa.s"})); // the list is left alone

    // With results listed but no row picked, both buttons give the same notice and the dialog
    // stays open.
    for (QPushButton* button : {dialog->Command2, dialog->Command3}) {
        dialogs.clearShown();
        click(button);
        EXPECT_EQ(dialogs.messages, (std::vector<MessageRequest>{
                                        {QStringLiteral("No hay seleccionado ningún objeto."),
                                         QStringLiteral("Kestrin 1.0 - Aviso"), Icon::exclamation,
                                         Buttons::ok, Answer::ok}}));
        EXPECT_TRUE(dialog->isVisible());
    }
}

TEST_F(SearchDialog, EditShowsTheObjectInTheMainWindowAndCloses) {
    search(QStringLiteral("*o*"));
    ASSERT_EQ(results(), (QStringList{"apartadero.s", "deposito.s", "o'brien.s", "Zorro.s"}));
    // Row 1 of the sorted results is deposito.s.
    pick(1);
    click(dialog->Command2);
    EXPECT_FALSE(dialog->isVisible());
    // Edit accepts the dialog, and the main window then selects that name and shows it in Frame4.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const QList<QListWidgetItem*> chosen = window->objetos->selectedItems();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0]->text(), u"deposito.s");
    EXPECT_EQ(window->Frame4->archivo->text(), u"deposito.s");
    EXPECT_TRUE(window->Frame4->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SearchDialog, DeleteAsksThenRemovesEveryRowOfTheName) {
    search(QStringLiteral("casa*"));
    pick(0);
    // Answers are used in order: no for the first question, yes for the second.
    dialogs.answer(Answer::no).answer(Answer::yes);
    click(dialog->Command3);
    // After the no, both casa.s rows are still there and cambios() stays false.
    EXPECT_EQ(rowsNamed(QStringLiteral("casa.s")).size(), 2u);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(window->cambios());

    click(dialog->Command3);
    const MessageRequest question{
        QStringLiteral("Se va a eliminar permanentemente el objeto casa.s del archivo REF.\r\n"
                       "¿Desea eliminarlo realmente?"),
        QStringLiteral("Kestrin 1.0 - Aviso"), Icon::information, Buttons::yesNo, Answer::no};
    // The question appears once per click, twice in all, before the success notice.
    EXPECT_EQ(dialogs.messages,
              (std::vector<MessageRequest>{question,
                                           question,
                                           {QStringLiteral("El archivo ha sido borrado con éxito."),
                                            QStringLiteral("Kestrin 1.0 - Información"),
                                            Icon::information, Buttons::ok, Answer::ok}}));
    EXPECT_TRUE(rowsNamed(QStringLiteral("casa.s")).empty());
    EXPECT_TRUE(window->cambios());
    EXPECT_FALSE(dialog->isVisible());
    // The main list drops the name, and status panel 3 shows the new count.
    EXPECT_EQ(listed(), (QStringList{"apartadero.s", "deposito.s", "o'brien.s", "Zorro.s"}));
    EXPECT_EQ(window->barraestado->panel(3), u"4 objetos");
}

} // namespace
