/*
 * Loads a shape. Reading unpacks the file's container into a payload, then loadPayload turns it
 * into a block stream and builds the model. Errors end up as text in info and are never thrown to
 * the caller. setFileName works from a path; sfModelAccess::loadFileBytes runs the same steps from
 * bytes and leaves the folder unchanged.
 */
#include "orvix/sfModel.h"

#include "errors.h"
#include "sfModel_p.h"
#include "shape/block_stream.h"
#include "shape/container.h"

#include <QFileInfo>

namespace orvix {

sfModel::sfModel() : d(std::make_unique<Private>()) {}
sfModel::~sfModel() = default;

QString sfModel::fileName() const {
    return d->fileName;
}
QString sfModel::info() const {
    return d->info;
}

void sfModel::setFileName(const QString& fName) {
    d->fileName = fName;
    d->info.clear();
    std::vector<std::uint8_t> data;
    if (readFile(d->fileName, data) != 0) return; // a zlib failure leaves info empty
    // The folder changes only after a successful read, so a file that cannot be read keeps the
    // previous folder for texture lookups.
    d->enterFolderOf(d->fileName);
    d->loadPayload(std::move(data));
}

std::int32_t sfModel::readFile(const QString& fName, std::vector<std::uint8_t>& bData) {
    ErrorCode error{};
    const auto file = shape::readWholeFile(fName, error);
    // A file that cannot be read reports its read error number; otherwise the result comes from
    // unpacking, where only a positive code becomes text in info.
    const std::int32_t rc = file ? shape::unpackContainer(*file, bData) : errorNumber(error);
    if (rc > 0) d->info = fileErrorText(static_cast<ErrorCode>(rc));
    return rc;
}

void sfModel::Private::enterFolderOf(const QString& path) {
    // The shape's textures, and a relative search path, are looked up from here; the
    // process's current folder is the host's and stays where it is.
    folder = QFileInfo(path).absolutePath();
}

void sfModel::Private::loadPayload(std::vector<std::uint8_t> data) {
    try {
        // The stream is checked in place, and blockStream is replaced only once the check passes,
        // so an invalid stream leaves the previous stream and model in place.
        if (!shape::makeBlockStream(data)) {
            info = QStringLiteral("Error - Invalid S File Format");
            return;
        }
        blockStream = std::move(data);
        buildModel();
    } catch (const Failure& f) {
        info = runtimeErrorText(f.code());
    } catch (const std::bad_alloc&) {
        info = runtimeErrorText(ErrorCode::OutOfMemory);
    }
}

namespace detail {

void sfModelAccess::loadFileBytes(sfModel& m, std::span<const std::uint8_t> file) {
    // Info is cleared first, so a message from an earlier load is not left behind; fileName is not
    // changed.
    m.d->info.clear();
    std::vector<std::uint8_t> data;
    const std::int32_t rc = shape::unpackContainer(file, data);
    if (rc > 0) m.d->info = fileErrorText(static_cast<ErrorCode>(rc));
    if (rc != 0) return;
    m.d->loadPayload(std::move(data));
}

} // namespace detail

} // namespace orvix
