/*
 * Builds the export dialog. It has a multi-selection list of every non-empty file name in the open
 * catalogue, two buttons that mark or unmark all entries, and a choice between overwriting the
 * target file or adding to it, with adding as the default. Exporting first asks for a REF file,
 * then collects the marked names in list order. exportText renders their catalogue blocks and
 * writeExport stores them with the chosen mode. Success is announced and closes the dialog; any
 * failure leaves it open.
 */
#include "ui/exportar.h"

#include "core/dialogs.h"
#include "core/exportacion.h"
#include "ui/principal.h"
#include "ui/twips.h"

#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrin {

namespace {

// Extra arguments go before the parent, so a group box, button or radio button gets its title in
// the same call that creates it.
template <typename Widget, typename... Args>
Widget* control(QWidget* parent, const char* name, QRect geometry, Args&&... args) {
    auto* w = new Widget(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1StringView(name));
    w->setGeometry(geometry);
    return w;
}

} // namespace

exportar::exportar(principal& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("exportar"));
    setWindowTitle(caption(QStringLiteral("Exportar")));
    setFixedSize(px(4905), px(4665));

    Frame1 = control<QGroupBox>(this, "Frame1", twips(120, 120, 4695, 2895),
                                QStringLiteral(" Objetos "));
    List1 = control<QListWidget>(Frame1, "List1", twips(120, 240, 4455, 2085));
    // MultiSelection toggles an entry on each click without Ctrl, so several names can be marked
    // one by one.
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    Picture2 = control<QWidget>(Frame1, "Picture2", twips(1080, 2400, 3495, 375));
    select[0] = control<QPushButton>(Picture2, "select_0", twips(600, 40, 1335, 300),
                                     QStringLiteral("&Seleccionar"));
    select[1] = control<QPushButton>(Picture2, "select_1", twips(2040, 40, 1335, 300),
                                     QStringLiteral("De&seleccionar"));

    Frame2 = control<QGroupBox>(this, "Frame2", twips(120, 3120, 4695, 975),
                                QStringLiteral(" Opciones de Exportación "));
    Picture1 = control<QWidget>(Frame2, "Picture1", twips(120, 240, 4455, 615));
    Option1 = control<QRadioButton>(Picture1, "Option1", twips(0, 120, 4335, 195),
                                    QStringLiteral("Sobreescribir datos si el archivo existe"));
    Option2 = control<QRadioButton>(Picture1, "Option2", twips(0, 360, 4335, 255),
                                    QStringLiteral("Insertar datos en el archivo si éste existe"));
    Option2->setChecked(true);
    // Today's fonts make the options taller than their twips: a layout shares the container.
    auto* options = new QVBoxLayout(Picture1);
    // Zero margins and spacing keep both options within the container's rectangle.
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(0);
    options->addWidget(Option1);
    options->addWidget(Option2);

    Command1 = control<QPushButton>(this, "Command1", twips(2760, 4200, 1815, 375),
                                    QStringLiteral("&Exportar Objetos"));
    Command1->setAutoDefault(false);
    for (QPushButton* b : select)
        b->setAutoDefault(false);

    // Load: every name of the catalogue, ascending, once per row.
    if (Catalogue* catalogue = owner_.catalogo()) {
        try {
            QStringList names = catalogue->fileNames();
            // Rows without a file name have nothing to export, so they are not listed.
            names.removeAll(QString());
            List1->addItems(names);
        } catch (const CatalogueError& e) {
            owner_.dialogos().message(this, errorMessage(e.message()));
        }
    }

    // index is captured by value, so each button passes its own position: 0 for the first and 1
    // for the second.
    for (int index = 0; index < int(select.size()); ++index)
        connect(select[size_t(index)], &QPushButton::clicked, this,
                [this, index] { seleccion(index); });
    connect(Command1, &QPushButton::clicked, this, &exportar::exportarobjetos);
}

void exportar::seleccion(int index) {
    for (int i = 0; i < List1->count(); ++i)
        List1->item(i)->setSelected(index == 0);
    // Clearing the current item with NoUpdate removes the focus mark without touching the
    // selection just set. For example, after "&Seleccionar" on 3 entries, all 3 stay selected.
    List1->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
}

void exportar::exportarobjetos() {
    Dialogs& dialogs = owner_.dialogos();
    const std::optional<QString> chosen = dialogs.file(
        this, {FileRequest::Kind::save, QStringLiteral("Guardar como"), owner_.carpetaref(),
               QStringLiteral("Archivos REF |*.ref"), true, QStringLiteral("ref")});
    // Cancelling the file choice ends here, before the catalogue is read.
    if (!chosen) return;

    // Names are taken in list order. A name that appears on two marked rows is passed to
    // exportText twice.
    QStringList marked;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->isSelected()) marked.append(List1->item(i)->text());
    Catalogue* catalogue = owner_.catalogo();
    // The catalogue is looked up only after the file choice; with none open, the dialog stays open
    // without a message.
    if (!catalogue) return;
    QString blocks;
    try {
        blocks = exportText(*catalogue, marked);
    } catch (const CatalogueError& e) {
        dialogs.message(this, errorMessage(e.message()));
        return;
    }
    // Only a checked Option1 overwrites; Option2, checked at load, means inserting.
    const ExportMode mode = Option1->isChecked() ? ExportMode::overwrite : ExportMode::insert;
    // writeExport returns a reason only on failure. The dialog then stays open, so another file
    // can be tried.
    if (const std::optional<QString> failed = writeExport(*chosen, blocks, mode)) {
        dialogs.message(this, errorMessage(QStringLiteral("No se ha podido exportar al archivo "
                                                          "%1.\r\n%2")
                                               .arg(QDir::toNativeSeparators(*chosen), *failed)));
        return;
    }
    dialogs.message(this, {QStringLiteral("Archivo guardado con éxito"),
                           caption(QStringLiteral("Información")), Icon::information, Buttons::ok,
                           Answer::ok});
    accept();
}

} // namespace kestrin
