// The main window's small entries: the external viewer's path, the user guide, the two web
// entries and the about box.

#include "core/addresses.h"
#include "core/dialogs.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "ui/principal.h"

#include <QUrl>

namespace kestrin {

namespace {

// Windows programs first, as the viewer has always been one; programs of this system have no
// extension, so every file can be chosen too.
const QString viewerFilter = QStringLiteral("Archivos Ejecutables |*.exe|Todos los archivos |*");

} // namespace

void principal::rutalunetta() {
    QString start = settings::lunetta();
    if (start.isEmpty() || start == u"error") start = programFolder() + QLatin1Char('/');
    const std::optional<QString> chosen =
        dialogs_.file(this, {FileRequest::Kind::open, caption(QStringLiteral("Abrir Archivo")),
                             start, viewerFilter, false, QString()});
    if (chosen) settings::setLunetta(*chosen);
}

void principal::ayuda() {
    if (desktop_->openUrl(QUrl::fromLocalFile(dataFile(QStringLiteral("ayuda.pdf"))))) return;
    dialogs_.message(this,
                     {QStringLiteral("Imposible de cargar el PDF de Ayuda.\r\nSi no tiene "
                                     "instalado Adobe Acrobat Reader, descarguelo gratis "
                                     "de ") +
                          pdfReaderSite(),
                      caption(QStringLiteral("Error")), Icon::critical, Buttons::ok, Answer::ok});
}

void principal::abrirweb(const QString& direccion) {
    if (desktop_->openUrl(QUrl(direccion))) return;
    dialogs_.message(this,
                     {QStringLiteral("Imposible de abrir el navegador de internet"),
                      caption(QStringLiteral("Error")), Icon::critical, Buttons::ok, Answer::ok});
}

void principal::webautor() {
    abrirweb(authorsSite());
}

void principal::webcomunidad() {
    abrirweb(communitySite());
}

void principal::acercade() {
    const QStringList lines{
        QStringLiteral("Kestrin 1.0"),
        QStringLiteral("Software para el manejo de los archivos *.ref de Microsoft Train "
                       "Simulator"),
        QString(),
        rightsNotice(),
        QStringLiteral("Sitio Web: ") + authorsSite(),
        QString(),
    };
    dialogs_.message(this,
                     {lines.join(QStringLiteral("\r\n")), caption(QStringLiteral("Acerca de")),
                      Icon::information, Buttons::ok, Answer::ok});
}

} // namespace kestrin
