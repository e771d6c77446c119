/*
 * Builds the classes-used dialog: one list holds the open catalogue's non-empty class names, the
 * other the file names of whichever class is selected. Selecting a class refills the object list
 * from the catalogue. Both buttons pass the selected file name to objetoelegido, which decides
 * what editing or deleting does. A successful edit closes the dialog; a successful deletion
 * rebuilds the class list and empties the object list. Catalogue errors are shown as messages and
 * leave the affected list empty.
 */
#include "ui/clasesusadas.h"

#include "core/dialogs.h"
#include "ui/controles.h"
#include "ui/objetoelegido.h"
#include "ui/principal.h"
#include "ui/twips.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

namespace kestrin {

namespace {

// Both lists take the same place inside their frames. Uniform item sizes let the list skip
// measuring each row.
QListWidget* listIn(QGroupBox* frame, const char* name) {
    auto* list = new QListWidget(frame);
    list->setObjectName(QLatin1StringView(name));
    list->setGeometry(twips(120, 240, 2295, 3765));
    list->setUniformItemSizes(true);
    return list;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, QRect where) {
    auto* f = new QGroupBox(title, parent);
    f->setObjectName(QLatin1StringView(name));
    f->setGeometry(where);
    return f;
}

} // namespace

clasesusadas::clasesusadas(principal& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("clasesusadas"));
    setWindowTitle(caption(QStringLiteral("Clases Usadas")));
    setFixedSize(px(5595), px(4785));

    Frame1 = frame(this, "Frame1", QStringLiteral(" Clases "), twips(120, 120, 2535, 4095));
    List1 = listIn(Frame1, "List1");
    Frame2 = frame(this, "Frame2", QStringLiteral(" Objetos "), twips(2880, 120, 2535, 4095));
    List2 = listIn(Frame2, "List2");
    Command1 = button(this, "Command1", QStringLiteral("&Editar"), twips(3600, 4320, 735, 375));
    Command2 = button(this, "Command2", QStringLiteral("&Eliminar"), twips(4440, 4320, 735, 375));

    // Each control follows the one before it, so tabbing goes through the two buttons first and
    // then the class and object lists.
    QWidget* order[] = {Command1, Command2, List1, List2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    llenarclases();

    // A class is shown when it is chosen, by mouse or keys; the list taking the focus only
    // marks an entry without choosing it.
    connect(List1, &QListWidget::itemSelectionChanged, this, &clasesusadas::mostrarobjetos);
    connect(Command1, &QPushButton::clicked, this, &clasesusadas::editar);
    connect(Command2, &QPushButton::clicked, this, &clasesusadas::eliminar);
}

void clasesusadas::llenarclases() {
    List1->clear();
    Catalogue* catalogue = owner_.catalogo();
    if (!catalogue) return; // nothing open: no classes
    QStringList clases;
    try {
        clases = catalogue->classes();
    } catch (const CatalogueError& e) {
        owner_.dialogos().message(this, errorMessage(e.message()));
    }
    // Rows without a class have nothing to group, so the empty name is dropped. After a catalogue
    // error, clases stays empty and the list stays blank.
    clases.removeAll(QString());
    List1->addItems(clases);
}

void clasesusadas::mostrarobjetos() {
    List2->clear();
    const QList<QListWidgetItem*> chosen = List1->selectedItems();
    Catalogue* catalogue = owner_.catalogo();
    // With no selected class, or no open catalogue, the object list stays empty.
    if (chosen.isEmpty() || !catalogue) return;
    QStringList archivos;
    try {
        archivos = catalogue->fileNamesOfClass(chosen.first()->text());
    } catch (const CatalogueError& e) {
        owner_.dialogos().message(this, errorMessage(e.message()));
    }
    archivos.removeAll(QString());
    List2->addItems(archivos);
}

QString clasesusadas::elegido() const {
    const QListWidgetItem* item = List2->currentItem();
    // Only a current item that is also selected counts. Otherwise an empty string goes to
    // objetoelegido.
    return item && item->isSelected() ? item->text() : QString();
}

void clasesusadas::editar() {
    if (objetoelegido::editar(owner_, this, elegido())) accept();
}

void clasesusadas::eliminar() {
    if (!objetoelegido::eliminar(owner_, this, elegido(),
                                 QStringLiteral("El archivo ha sido borrado con éxito.\r\nLos "
                                                "cambios serán visibles la próxima vez que "
                                                "seleccione una clase.")))
        return;
    // The class list is rebuilt because the deleted object may have been the last of its class.
    // The object list is emptied so the deleted name cannot be picked again.
    llenarclases();
    List2->clear();
}

} // namespace kestrin
