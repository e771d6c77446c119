// The classes-used dialog: the class list, the objects of a class, Edit and Delete, and the
// class list refilled after a delete.

#include "support.h"
#include "ui/camposobjeto.h"
#include "ui/clasesusadas.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kestrin;
using namespace kestrin::test;

namespace {

// Item texts of a list in display order.
QStringList entries(const QListWidget* list) {
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all.append(list->item(i)->text());
    return all;
}

// Clicks the item whose text matches exactly; the ASSERT only ends this helper, so the calling
// test goes on after a missing item.
void pick(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
}

class ClassesDialog : public EditorTest {
protected:
    std::unique_ptr<clasesusadas> dialog;

    // Writes rows as the REF, opens it through the menu, drops the opening messages, and shows the
    // dialog on screen.
    void open(std::vector<ObjectRecord> rows) {
        writeRef(ref, rows);
        openThroughMenu(ref);
        dialogs.clearShown();
        dialog = std::make_unique<clasesusadas>(*window);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override {
        dialog.reset();
        EditorTest::TearDown();
    }
};

TEST_F(ClassesDialog, ListsClassesAndTheObjectsOfOne) {
    std::vector<ObjectRecord> rows = sample();
    rows.push_back(row("Static", "abeto.s", "Casas"));
    open(rows);
    EXPECT_EQ(dialog->windowTitle(), u"Kestrin 1.0 - Clases Usadas");
    // Each class appears once, in sorted order, even when several rows share it.
    EXPECT_EQ(entries(dialog->List1), (QStringList{"Animales", "Casas", "Surtidores", "Varios"}));
    EXPECT_TRUE(entries(dialog->List2).isEmpty());
    pick(dialog->List1, QStringLiteral("Casas"));
    // The added abeto.s sorts before both casa.s rows; duplicates stay.
    EXPECT_EQ(entries(dialog->List2), (QStringList{"abeto.s", "casa.s", "casa.s"}));
    pick(dialog->List1, QStringLiteral("Varios")); // its only object has no name
    EXPECT_TRUE(entries(dialog->List2).isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ClassesDialog, EmptyCatalogueGivesEmptyLists) {
    open({});
    EXPECT_TRUE(entries(dialog->List1).isEmpty());
    // With no object chosen, Command1 (Edit) gives the no-selection notice.
    click(dialog->Command1);
    EXPECT_EQ(dialogs.messages,
              (std::vector<MessageRequest>{{QStringLiteral("No hay seleccionado ningún objeto."),
                                            QStringLiteral("Kestrin 1.0 - Aviso"),
                                            Icon::exclamation, Buttons::ok, Answer::ok}}));
}

TEST_F(ClassesDialog, EditShowsTheObjectInTheMainWindow) {
    open(sample());
    pick(dialog->List1, QStringLiteral("Surtidores"));
    pick(dialog->List2, QStringLiteral("deposito.s"));
    click(dialog->Command1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(window->Frame4->archivo->text(), u"deposito.s");
    ASSERT_EQ(window->objetos->selectedItems().size(), 1);
    EXPECT_EQ(window->objetos->selectedItems()[0]->text(), u"deposito.s");
}

TEST_F(ClassesDialog, DeletingTheLastObjectOfAClassDropsTheClass) {
    std::vector<ObjectRecord> rows = sample();
    rows.push_back(row("Hazard", "Zorro.s", "Casas")); // one name in two classes
    open(rows);
    pick(dialog->List1, QStringLiteral("Animales"));
    pick(dialog->List2, QStringLiteral("Zorro.s"));
    dialogs.answer(Answer::yes);
    // Command2 deletes by name, so both Zorro.s rows go, the Animales one and the Casas one.
    click(dialog->Command2);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text,
              u"Se va a eliminar permanentemente el objeto Zorro.s del archivo REF.\r\n"
              u"¿Desea eliminarlo realmente?");
    EXPECT_EQ(dialogs.messages[1],
              (MessageRequest{QStringLiteral("El archivo ha sido borrado con éxito.\r\nLos "
                                             "cambios serán visibles la próxima vez que "
                                             "seleccione una clase."),
                              QStringLiteral("Kestrin 1.0 - Información"), Icon::information,
                              Buttons::ok, Answer::ok}));
    EXPECT_TRUE(rowsNamed(QStringLiteral("Zorro.s")).empty()); // both rows
    EXPECT_TRUE(window->cambios());
    EXPECT_TRUE(dialog->isVisible());
    // Animales held only Zorro.s and is dropped, while Casas keeps its other rows; the class
    // selection is cleared and List2 is emptied.
    EXPECT_EQ(entries(dialog->List1), (QStringList{"Casas", "Surtidores", "Varios"}));
    EXPECT_TRUE(dialog->List1->selectedItems().isEmpty());
    EXPECT_TRUE(entries(dialog->List2).isEmpty());

    // The main list still names it until its next refill; choosing it there shows nothing.
    dialog.reset();
    dialogs.clearShown();
    clickRow(*window, QStringLiteral("Zorro.s"));
    // No message: a listed name with no row left counts as no selection.
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
