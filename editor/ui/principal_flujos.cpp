// The main window's flows: open, save, save as, quit, the object list refill, the insert
// dialog and the install folder setting.

#include "core/dialogs.h"
#include "core/fileio.h"
#include "core/funciones.h"
#include "core/refformat.h"
#include "core/rutasimulador.h"
#include "core/settings.h"
#include "ui/barraestado.h"
#include "ui/camposobjeto.h"
#include "ui/nuevoobjeto.h"
#include "ui/principal.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <new>
#include <orvix/pathcase.h>

namespace kestrin {

namespace {

const QString refFilter = QStringLiteral("Archivos REF |*.ref");

// Why a chosen file cannot be opened as a REF file, before anything is thrown away for it.
std::optional<QString> notARefFile(const QString& path) {
    QString reason;
    const std::optional<QByteArray> bytes = readWholeFile(path, &reason);
    if (!bytes)
        return QStringLiteral("No se puede leer el archivo %1.\r\n%2")
            .arg(QDir::toNativeSeparators(path), reason);
    bool hasHeader = false;
    try {
        hasHeader = ref::decode(*bytes).contains(ref::header);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("No hay memoria suficiente para leer el archivo %1.")
            .arg(QDir::toNativeSeparators(path));
    }
    if (!hasHeader)
        return QStringLiteral("El archivo %1 no es un archivo REF: no contiene la línea %2.")
            .arg(QFileInfo(path).fileName(), ref::header.toString());
    return std::nullopt;
}

// The notice after an opening that passed over blocks: how many, and where the first few
// start, as kestrin-cli reports them.
QString omitidos(const QString& archivo, const std::vector<SkippedBlock>& skipped) {
    constexpr size_t listed = 5;
    const qsizetype n = qsizetype(skipped.size());
    QString text =
        n == 1 ? QStringLiteral("No se ha podido leer 1 bloque del archivo %1; al guardar el "
                                "archivo REF no se escribirá:")
                     .arg(archivo)
               : QStringLiteral("No se han podido leer %1 bloques del archivo %2; al guardar el "
                                "archivo REF no se escribirán:")
                     .arg(n)
                     .arg(archivo);
    for (size_t i = 0; i < std::min(listed, skipped.size()); ++i)
        text += QStringLiteral("\r\nLínea %1: %2").arg(skipped[i].line).arg(skipped[i].firstLine);
    if (skipped.size() > listed)
        text += QStringLiteral("\r\n... y %1 más.").arg(skipped.size() - listed);
    return text;
}

} // namespace

void principal::avisarerror(const QString& texto) {
    dialogs_.message(this, errorMessage(texto));
}

// An unexpected failure of the opening: a bare box under the program's title. The catalogue
// gives no error numbers of its own, so every such failure is number 1.
void principal::fallodeapertura(const QString& descripcion) {
    dialogs_.message(this, {QStringLiteral("error nº: 1 - descripcion: ") + descripcion,
                            QStringLiteral("Kestrin 1.0"), Icon::none, Buttons::ok, Answer::ok});
}

void principal::llenarobjetos() {
    objetos->clear();
    QStringList names;
    if (catalogo_) {
        try {
            names = catalogo_->fileNames();
        } catch (const CatalogueError& e) {
            avisarerror(e.message());
        }
    }
    names.removeAll(QString());
    objetos->addItems(names);
    barraestado->setPanel(3, QString::number(objetos->count()) + QStringLiteral(" objetos"));
    sinseleccion(); // a refill leaves no entry selected
}

void principal::abrirref() {
    if (hayarchivo() && cambios_) {
        const Answer a =
            dialogs_.message(this, {QStringLiteral("¿Desea guardar los cambios en el archivo ") +
                                        QFileInfo(rutaref_).fileName() + QStringLiteral("?"),
                                    caption(QStringLiteral("Confirmación")), Icon::exclamation,
                                    Buttons::yesNo, Answer::yes});
        // A save that failed keeps the changes here: the user has been told, and nothing
        // is thrown away for the new file.
        if (a == Answer::yes && !guardar(rutaref_)) return;
    }

    QString base = rutasimulador(dialogs_, this);
    if (base.isEmpty()) base = QDir::currentPath();
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/'); // a setting may lack it
    const std::optional<QString> routes = orvix::findNoCase(base + QStringLiteral("routes/"));
    const QString start = routes && QFileInfo(*routes).isDir() ? *routes : base;

    const std::optional<QString> chosen =
        dialogs_.file(this, {FileRequest::Kind::open, caption(QStringLiteral("Abrir Archivo")),
                             start, refFilter, false, QString()});
    if (!chosen) {
        dialogs_.message(this,
                         {QStringLiteral("Ha cancelado el proceso de selección del archivo REF"),
                          caption(QStringLiteral("Gestión de Errores")), Icon::exclamation,
                          Buttons::ok, Answer::ok});
        return;
    }
    abrirarchivo(*chosen);
}

void principal::abrirarchivo(const QString& chosen) {
    // One name for one file, however it was reached (a dialog through the Wine prefix's
    // "dosdevices/c:" link, the command line through "drive_c"); a save then replaces the
    // file itself and never a link to it.
    const QFileInfo given(chosen);
    const QString canonical = given.canonicalFilePath();
    const QString ruta = canonical.isEmpty() ? given.absoluteFilePath() : canonical;
    if (const auto refusal = notARefFile(ruta)) {
        avisarerror(*refusal);
        return;
    }

    // Our own catalogue is let go first: the lock it holds would stop the rebuild.
    const bool hadCatalogue = catalogo_.has_value();
    catalogo_.reset();
    try {
        catalogo_.emplace(Catalogue::rebuild(catalogue_));
    } catch (const CatalogueError& e) {
        if (dynamic_cast<const CatalogueBusy*>(&e))
            avisarerror(e.message());
        else
            fallodeapertura(e.message());
        if (hadCatalogue) olvidararchivo(); // what was open went with the old catalogue
        return;
    }

    const QFileInfo info(ruta);
    rutaref_ = ruta;
    carpetaref_ = info.absolutePath() + QLatin1Char('/');
    barraestado->setPanel(1, QDir::toNativeSeparators(ruta));
    setWindowTitle(QStringLiteral("Kestrin 1.0 - ") + info.fileName());

    LoadResult loaded;
    try {
        loaded = cargarref(*catalogo_, ruta + QStringLiteral("||abrir"), this);
    } catch (const CatalogueError& e) {
        setValue(0);
        fallodeapertura(e.message());
        // The catalogue holds nothing of the file: nothing is left that a save could write
        // over it.
        olvidararchivo();
        return;
    } catch (const std::bad_alloc&) { // the same for a read that ran out of memory
        setValue(0);
        fallodeapertura(QStringLiteral("no hay memoria suficiente para leer el archivo"));
        olvidararchivo();
        return;
    }
    setValue(0);
    if (!loaded.headerFound) return;

    // The catalogue now holds the file as it is on disk: nothing to save yet.
    cambios_ = false;
    llenarobjetos();
    try {
        Frame4->ponerclases(catalogo_->classes());
    } catch (const CatalogueError& e) {
        avisarerror(e.message());
    }
    habilitarmenus(true);
    if (!loaded.skipped.empty())
        dialogs_.message(this, {omitidos(info.fileName(), loaded.skipped),
                                caption(QStringLiteral("Aviso")), Icon::exclamation, Buttons::ok,
                                Answer::ok});
}

// Back to the state at start, for an opening that lost what was open and brought nothing.
void principal::olvidararchivo() {
    objetos->clear();
    barraestado->setPanel(2, QString());
    barraestado->setPanel(3, QString());
    cambios_ = false;
    sinarchivo();
    setWindowTitle(QStringLiteral("Kestrin 1.0"));
}

bool principal::guardar(const QString& destino) {
    if (!catalogo_) return false;
    const SaveResult saved = kestrin::guardarref(*catalogo_, destino, this);
    if (!saved.ok) {
        avisarerror(QStringLiteral("No se ha podido guardar el archivo %1.\r\n%2")
                        .arg(QDir::toNativeSeparators(destino), saved.error));
        return false;
    }
    dialogs_.message(this, {QStringLiteral("Archivo guardado con éxito"),
                            caption(QStringLiteral("Información")), Icon::information, Buttons::ok,
                            Answer::ok});
    return true;
}

void principal::guardarref() {
    if (guardar(rutaref_)) cambios_ = false;
}

void principal::guardarcomo() {
    const std::optional<QString> chosen =
        dialogs_.file(this, {FileRequest::Kind::save, QStringLiteral("Guardar como"), carpetaref_,
                             refFilter, true, QStringLiteral("ref")});
    if (!chosen) return;
    guardar(*chosen);
}

bool principal::puedecerrar() {
    if (!hayarchivo()) {
        catalogo_.reset();
        Catalogue::discard(catalogue_);
        return true;
    }
    if (!cambios_) {
        catalogo_.reset();
        return true;
    }
    const Answer a = dialogs_.message(
        this, {QStringLiteral("¿Desea guardar los datos en el REF antes de salir?"),
               caption(QStringLiteral("Confirmación")), Icon::exclamation, Buttons::yesNoCancel,
               Answer::yes});
    if (a == Answer::cancel) return false;
    if (a == Answer::yes) {
        if (!guardar(rutaref_)) return false; // the changes are not left behind unsaved
        catalogo_->close(true);
    }
    catalogo_.reset();
    return true;
}

void principal::insertarobjeto() {
    if (!catalogo_) return;
    nuevoobjeto dialog(*this);
    dialog.exec();
}

void principal::rutamsts() {
    const std::optional<QString> chosen = dialogs_.folder(
        this, {QStringLiteral("Ruta MSTS"), settings::rutamsts().value_or(QString())});
    if (chosen) settings::setRutamsts(*chosen);
}

} // namespace kestrin
