#pragma once
// An icon drawn from ready-made renderings of one picture, one file per size. Every size is
// offered from the start, but a rendering is decoded only when a size is asked for: a window
// system that never shows the icon (offscreen) decodes none, one that takes every size (X11's
// _NET_WM_ICON) decodes each once.

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

class TRenderingsIconEngine : public QIconEngine {
public:
    // The PNG files in folder; each one's size is read from its header alone.
    explicit TRenderingsIconEngine(const QString& folder);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    bool isNull() override;

    // The sizes whose renderings have been decoded so far.
    QList<QSize> DecodedSizes() const;

private:
    struct TRendering {
        QString Path;
        QSize Size;
        QPixmap Decoded;
    };

    TRendering* BestFor(const QSize& size);
    const QPixmap& DecodedOf(TRendering& rendering);

    // Smallest first.
    QList<TRendering> FRenderings;
};

// The window icon from the renderings in folder.
QIcon IconFromRenderings(const QString& folder);
