#include "RenderingsIcon.h"

#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <algorithm>

namespace {

// The size from the file's header: the signature, then the IHDR chunk, whose data begins with the
// width and the height, big-endian. An image reader would set up the whole decoder for it.
QSize SizeOfPng(const QString& path) {
    static const QByteArray Signature("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSize();
    const QByteArray header = file.read(24);
    if (header.size() != 24 || !header.startsWith(Signature))
        return QSize();
    return QSize(qFromBigEndian<qint32>(header.constData() + 16),
                 qFromBigEndian<qint32>(header.constData() + 20));
}

// Read as the PNG file it is: letting Qt detect the format would load every image plugin it has.
QImage DecodedPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

TRenderingsIconEngine::TRenderingsIconEngine(const QString& folder) {
    // The renderings are sorted by size below, so the listing is not sorted by name.
    QDirIterator files(folder, QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
            continue;
        const QSize size = SizeOfPng(path);
        if (size.isValid())
            FRenderings.append({path, size, QPixmap()});
    }
    std::sort(FRenderings.begin(), FRenderings.end(), [](const auto& one, const auto& other) {
        return one.Size.width() * one.Size.height() < other.Size.width() * other.Size.height();
    });
}

// The smallest rendering that covers the size, else the largest there is.
TRenderingsIconEngine::TRendering* TRenderingsIconEngine::BestFor(const QSize& size) {
    if (FRenderings.isEmpty())
        return nullptr;
    for (TRendering& rendering : FRenderings)
        if (rendering.Size.width() >= size.width() && rendering.Size.height() >= size.height())
            return &rendering;
    return &FRenderings.last();
}

const QPixmap& TRenderingsIconEngine::DecodedOf(TRendering& rendering) {
    if (rendering.Decoded.isNull())
        rendering.Decoded = QPixmap::fromImage(DecodedPng(rendering.Path));
    return rendering.Decoded;
}

// A larger rendering is scaled down to fit, as with Qt's own icons; a smaller one is not blown up.
QSize TRenderingsIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    const TRendering* rendering = BestFor(size);
    if (rendering == nullptr)
        return QSize();
    QSize actual = rendering->Size;
    if (actual.width() > size.width() || actual.height() > size.height())
        actual.scale(size, Qt::KeepAspectRatio);
    return actual;
}

QPixmap TRenderingsIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    TRendering* rendering = BestFor(size);
    if (rendering == nullptr)
        return QPixmap();
    const QPixmap& decoded = DecodedOf(*rendering);
    const QSize wanted = actualSize(size, mode, state);
    if (decoded.isNull() || decoded.size() == wanted)
        return decoded;
    return decoded.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void TRenderingsIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                                  QIcon::State state) {
    const qreal ratio = painter->device()->devicePixelRatio();
    QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    picture.setDevicePixelRatio(ratio);
    QRect place(QPoint(), picture.deviceIndependentSize().toSize());
    place.moveCenter(rect.center());
    painter->drawPixmap(place, picture);
}

QList<QSize> TRenderingsIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    QList<QSize> sizes;
    for (const TRendering& rendering : FRenderings)
        sizes.append(rendering.Size);
    return sizes;
}

QString TRenderingsIconEngine::key() const {
    return QStringLiteral("TRenderingsIconEngine");
}

QIconEngine* TRenderingsIconEngine::clone() const {
    return new TRenderingsIconEngine(*this);
}

bool TRenderingsIconEngine::isNull() {
    return FRenderings.isEmpty();
}

QList<QSize> TRenderingsIconEngine::DecodedSizes() const {
    QList<QSize> sizes;
    for (const TRendering& rendering : FRenderings)
        if (!rendering.Decoded.isNull())
            sizes.append(rendering.Size);
    return sizes;
}

QIcon IconFromRenderings(const QString& folder) {
    return QIcon(new TRenderingsIconEngine(folder));
}
