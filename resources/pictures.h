#pragma once
// The pictures compiled into the program: decoding for the windows, icons and the picture
// control that draws them.
#include "widgets/widgets.h"

#include <QIcon>
#include <QImage>

#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace quelvar {

// Decodes a compiled-in picture by file name; throws Error when it is missing or damaged.
QImage LoadPicture(std::string_view name);

// Every picture is compiled in also at twice its size, as "<name>@2x.<ext>", drawn anew at
// that size. On a screen with more than one device pixel per logical pixel the 2x picture
// is drawn, marked with device pixel ratio 2 so that it covers the 1x picture's logical
// size; at fractional ratios (1.5) Qt scales it down smoothly. At ratio 1 it is never
// decoded. These four are the one place where that choice is made.
std::string DoubleSizeName(std::string_view name);
// The picture to draw at a device pixel ratio: above 1 its 2x form where there is one.
std::string PictureNameFor(std::string_view name, qreal devicePixelRatio);
// Decodes PictureNameFor's choice; a 2x picture comes with device pixel ratio 2.
QImage LoadPictureFor(std::string_view name, qreal devicePixelRatio);
// An icon of compiled-in pictures, one per size ("app_16.png", "app_48.png"), decoded
// when first drawn or asked for, at the device pixel ratio it is drawn at.
QIcon PictureIcon(std::initializer_list<std::string_view> names);

// A picture control: the picture drawn at its own size from the top-left corner, cut at
// the control's edges, its alpha blended over what lies below. On a screen with a device
// pixel ratio above 1 a compiled-in picture is drawn from its 2x form (LoadPictureFor).
class TImage : public Control {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);
    // A compiled-in picture, decoded only when it is first drawn or asked for: most
    // pictures are spares and icons that many runs never show.
    void SetPictureName(std::string_view name);
    // Takes the other control's picture: its name and what has been decoded of it, shared
    // with it, so that a picture copied from its holder is decoded once for both.
    void AssignPicture(const TImage& from);
    // Starts decoding the picture as it is drawn at this ratio on a thread of its own, so
    // that the first paint finds it done; nothing when it is decoded or being decoded. A
    // picture that can't be decoded says so when it is drawn, as without this.
    void DecodeAhead(qreal devicePixelRatio);
    // The picture at its own size (device pixel ratio 1).
    const QImage& Picture() const;
    // The picture as it is drawn at this device pixel ratio.
    const QImage& PictureFor(qreal devicePixelRatio) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Decoded {
        std::string name; // compiled-in picture, or empty for one set as an image
        QImage ownSize;   // at device pixel ratio 1
        QImage twiceSize; // from the picture's @2x version, for ratios above 1
        // A decoding started by DecodeAhead, of `ownSize` or of `twiceSize`.
        std::future<QImage> ahead {};
        bool aheadIsTwiceSize = false;
        // The picture of that size, taking in the decoding ahead when it is of that size.
        QImage& AtSize(bool twiceSizeWanted);
    };
    std::shared_ptr<Decoded> picture_;
};

} // namespace quelvar
