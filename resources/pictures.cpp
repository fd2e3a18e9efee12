#include "resources/pictures.h"

#include "text/error.h"
#include "resources/picture.h"
#include "resources/embedded.h"

#include <QApplication>
#include <QIconEngine>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <map>
#include <system_error>
#include <string>
#include <vector>

namespace quelvar {

QImage LoadPicture(std::string_view name) {
    const auto data = EmbeddedFile(name);
    if (data.empty())
        throw Error("Bild " + std::string(name) + " fehlt");
    // Decoded straight into the image the painter draws: one buffer, no conversion.
    QImage image;
    DecodePictureArgb32(data, [&image](int width, int height, bool hasAlpha) -> std::uint8_t* {
        image = QImage(width, height, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        // The rows of a 32-bit image follow each other without a gap.
        return image.isNull() || image.bytesPerLine() != qsizetype {width} * 4 ? nullptr
                                                                              : image.bits();
    });
    // In place; the painter blends premultiplied pixels fastest.
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

std::string DoubleSizeName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::string(name) + "@2x";
    return std::string(name.substr(0, dot)) + "@2x" + std::string(name.substr(dot));
}

std::string PictureNameFor(std::string_view name, qreal devicePixelRatio) {
    if (devicePixelRatio > 1) {
        std::string twice = DoubleSizeName(name);
        if (!EmbeddedFile(twice).empty())
            return twice;
    }
    return std::string(name);
}

QImage LoadPictureFor(std::string_view name, qreal devicePixelRatio) {
    const std::string chosen = PictureNameFor(name, devicePixelRatio);
    QImage image = LoadPicture(chosen);
    if (chosen != name)
        image.setDevicePixelRatio(2);
    return image;
}

namespace {

// The pictures of an icon, decoded when Qt first asks for them at a ratio.
class PictureIconEngine : public QIconEngine {
public:
    explicit PictureIconEngine(std::vector<std::string> names) : names_(std::move(names)) {}
    QIconEngine* clone() const override { return new PictureIconEngine(*this); }
    QString key() const override { return QStringLiteral("QuelvarPictureIcon"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        // In logical pixels, from the pictures of the ratio Qt will ask for.
        QList<QSize> sizes;
        for (const std::string& name : names_)
            sizes << LogicalSize(Decode(name, qApp->devicePixelRatio()));
        return sizes;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const QPixmap shown = Render(size, QIcon::Normal, qApp->devicePixelRatio());
        return shown.deviceIndependentSize().toSize();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return Render(size, mode, 1);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        // Before Qt 6.8 the size comes in device pixels.
        const QSize logical = scale > 0 ? (QSizeF(size) / scale).toSize() : size;
#else
        const QSize logical = size;
#endif
        return Render(logical, mode, scale);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QPixmap pixmap = Render(rect.size(), mode, painter->device()->devicePixelRatioF());
        const QSize drawn = (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
        painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, drawn, rect),
                            pixmap);
    }

private:
    static QSize LogicalSize(const QImage& image) {
        return (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
    }

    const QImage& Decode(const std::string& name, qreal ratio) {
        const std::string chosen = PictureNameFor(name, ratio);
        auto found = decoded_.find(chosen);
        if (found == decoded_.end())
            found = decoded_.emplace(chosen, LoadPictureFor(name, ratio)).first;
        return found->second;
    }

    // The picture that fits a logical size best (the smallest that covers it, else the
    // largest), in device pixels of the ratio, scaled down smoothly where it is larger.
    QPixmap Render(const QSize& logical, QIcon::Mode mode, qreal ratio) {
        if (names_.empty() || logical.isEmpty())
            return {};
        ratio = ratio > 0 ? ratio : 1;
        const QImage* best = nullptr;
        QSize bestSize;
        for (const std::string& name : names_) {
            const QImage& picture = Decode(name, ratio);
            const QSize s = LogicalSize(picture);
            const bool covers = s.width() >= logical.width() && s.height() >= logical.height();
            const bool bestCovers = best && bestSize.width() >= logical.width() &&
                                    bestSize.height() >= logical.height();
            const int area = s.width() * s.height();
            const int bestArea = bestSize.width() * bestSize.height();
            if (!best || (covers && (!bestCovers || area < bestArea)) ||
                (!covers && !bestCovers && area > bestArea)) {
                best = &picture;
                bestSize = s;
            }
        }
        QImage image = *best;
        const QSize target =
            (QSizeF(bestSize.boundedTo(logical)) * ratio).toSize().expandedTo(QSize(1, 1));
        if (image.size() != target)
            image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmap pixmap = QPixmap::fromImage(image);
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QApplication::palette();
            const QPixmap generated =
                QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
            if (!generated.isNull())
                pixmap = generated;
        }
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    }

    std::vector<std::string> names_;
    std::map<std::string, QImage> decoded_;
};

} // namespace

QIcon PictureIcon(std::initializer_list<std::string_view> names) {
    std::vector<std::string> list;
    for (std::string_view name : names)
        list.emplace_back(name);
    return QIcon(new PictureIconEngine(std::move(list)));
}

// ---- pictures

TImage::TImage(QWidget* parent) : Control(parent), picture_(std::make_shared<Decoded>()) {}

void TImage::SetPictureName(std::string_view name) {
    picture_ = std::make_shared<Decoded>(Decoded{std::string(name), {}, {}});
    update();
}

void TImage::AssignPicture(const TImage& from) {
    picture_ = from.picture_;
    update();
}

QImage& TImage::Decoded::AtSize(bool twiceSizeWanted) {
    QImage& wanted = twiceSizeWanted ? twiceSize : ownSize;
    if (ahead.valid() && aheadIsTwiceSize == twiceSizeWanted)
        wanted = ahead.get(); // the decoder's error, if any, is thrown here
    return wanted;
}

void TImage::DecodeAhead(qreal devicePixelRatio) {
    Decoded& decoded = *picture_;
    if (decoded.name.empty() || decoded.ahead.valid())
        return;
    const bool twice = PictureNameFor(decoded.name, devicePixelRatio) != decoded.name;
    if (!(twice ? decoded.twiceSize : decoded.ownSize).isNull())
        return;
    try {
        decoded.ahead = std::async(std::launch::async, [name = decoded.name, devicePixelRatio] {
            return LoadPictureFor(name, devicePixelRatio);
        });
        decoded.aheadIsTwiceSize = twice;
    } catch (const std::system_error&) {
        // No thread to be had: the first paint decodes it.
    }
}

const QImage& TImage::Picture() const {
    if (picture_->ownSize.isNull() && !picture_->name.empty()) {
        QImage& picture = picture_->AtSize(false);
        if (picture.isNull())
            picture = LoadPicture(picture_->name);
    }
    return picture_->ownSize;
}

const QImage& TImage::PictureFor(qreal devicePixelRatio) const {
    const std::string& name = picture_->name;
    if (name.empty() || PictureNameFor(name, devicePixelRatio) == name)
        return Picture();
    if (picture_->twiceSize.isNull()) {
        QImage& picture = picture_->AtSize(true);
        if (picture.isNull())
            picture = LoadPictureFor(name, devicePixelRatio);
    }
    return picture_->twiceSize;
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    try {
        // Asked at every paint, so a window moved to a screen of another ratio follows it.
        // The engine's device is what is painted on: the window's backing store, or the
        // picture that render() draws into.
        const qreal ratio = painter.paintEngine()->paintDevice()->devicePixelRatioF();
        const QImage& picture = PictureFor(ratio);
        if (!qFuzzyCompare(picture.devicePixelRatio(), ratio))
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(0, 0, picture);
    } catch (const std::exception&) {
        // A picture that can't be decoded leaves the control empty; the tests make sure
        // every compiled-in picture decodes.
    }
}

} // namespace quelvar
