// The detail panel: showing the selected object, saving its fields, deleting it and handing
// its shape to the external viewer.

#include "core/dialogs.h"
#include "core/programstart.h"
#include "core/settings.h"
#include "ui/avisos.h"
#include "ui/camposobjeto.h"
#include "ui/principal.h"
#include "ui/visor3d.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <orvix/pathcase.h>

namespace kestrin {

QString principal::rutaforma(const QString& archivo) const {
    return orvix::resolveNoCase(carpetaref_ + QStringLiteral("shapes/") +
                                orvix::fromDataPath(archivo));
}

QString principal::seleccionado() const {
    const QListWidgetItem* item = objetos->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void principal::seleccionar(const QString& archivo) {
    const QList<QListWidgetItem*> found = objetos->findItems(archivo, Qt::MatchExactly);
    if (found.isEmpty()) return;
    if (found.first()->isSelected())
        seleccion(objetos->row(found.first())); // already chosen: shown again
    else
        objetos->setCurrentItem(found.first()); // selects it, which shows it
}

void principal::seleccion(int row) {
    if (row < 0 || !catalogo_) return;
    const QString archivo = objetos->item(row)->text();
    std::vector<ObjectRecord> rows;
    try {
        rows = catalogo_->objectsNamed(archivo);
    } catch (const CatalogueError& e) {
        avisarerror(e.message());
        return;
    }
    if (rows.empty()) {
        // Still listed but gone from the catalogue (another dialog deleted it): as if
        // nothing had been selected. A click selects after it moves the current entry, so the
        // selection is undone once the click is over.
        QMetaObject::invokeMethod(
            this,
            [this] {
                {
                    const QSignalBlocker quiet(objetos);
                    objetos->clearSelection();
                    objetos->setCurrentItem(nullptr);
                }
                sinseleccion();
            },
            Qt::QueuedConnection);
        return;
    }
    const QString forma = rutaforma(archivo);
    visor_->vermodelo(forma);
    if (QFileInfo(forma).isFile()) carpetaforma_ = QFileInfo(forma).absolutePath();
    mostrardatos(archivo, rows);
    Frame4->setEnabled(true);
    Frame5->setEnabled(true);
}

// Nothing selected (after a refill, or a name that is gone): the panel and the preview show
// nothing rather than an object the buttons no longer act on.
void principal::sinseleccion() {
    for (auto* edit : Frame4->findChildren<QLineEdit*>())
        edit->clear();
    for (auto* list : Frame4->findChildren<QComboBox*>())
        list->setCurrentIndex(-1);
    for (auto* check : Frame4->findChildren<QCheckBox*>())
        check->setChecked(false);
    Frame4->setEnabled(false);
    Frame5->setEnabled(false);
    visor_->vaciar();
}

void principal::mostrardatos(const QString& archivo, const std::vector<ObjectRecord>& rows) {
    Frame4->archivo->setText(archivo);
    for (const ObjectRecord& row : rows) // with several rows of one name, the last one shows
        Frame4->mostrar(row);
}

void principal::guardarcambios() {
    const QString archivo = seleccionado();
    if (archivo.isEmpty()) return; // nothing selected (after a delete): nothing to write to
    if (const auto refusal = Frame4->rechazo()) {
        avisarerror(*refusal);
        return;
    }
    try {
        catalogo_->update(archivo, Frame4->valores());
    } catch (const CatalogueError& e) {
        avisarerror(e.message());
        return;
    }
    dialogs_.message(this, {QStringLiteral("Los datos han sido guardados correctamente"),
                            caption(QStringLiteral("Aviso")), Icon::information, Buttons::ok,
                            Answer::ok});
    cambios_ = true;
}

void principal::eliminarobjeto() {
    const QString archivo = seleccionado();
    if (archivo.isEmpty()) return;
    if (dialogs_.message(this, avisos::eliminar(archivo)) != Answer::yes) return;
    try {
        catalogo_->remove(archivo);
    } catch (const CatalogueError& e) {
        avisarerror(e.message());
        return;
    }
    dialogs_.message(this, {QStringLiteral("El archivo ha sido borrado con éxito."),
                            caption(QStringLiteral("Información")), Icon::information, Buttons::ok,
                            Answer::ok});
    cambios_ = true;
    llenarobjetos();
}

void principal::verenlunetta() {
    const QString program = settings::lunetta();
    if (program.isEmpty() || program == u"error") {
        dialogs_.message(this, {QStringLiteral("No se ha podido encontrar la ruta hacia el "
                                               "Lunetta.\r\nPuede especificarla en el menú "
                                               "Opciones > Ruta Lunetta"),
                                caption(QStringLiteral("Gestión de Errores")), Icon::exclamation,
                                Buttons::ok, Answer::ok});
        return;
    }
    const QString archivo = seleccionado();
    if (archivo.isEmpty()) return;
    if (!starter_.start(launchOnFiles(program, {rutaforma(archivo)}, wineOnPath())))
        avisarerror(QStringLiteral("No se ha podido iniciar el Lunetta (%1).").arg(program));
}

} // namespace kestrin
