// Pictures at their sizes and on screens with more device pixels per logical pixel: the
// icon pairs at 16 and 22 pixels; above ratio 1 the controls, the menu pictures and the
// window icon draw the 2x pictures, sharp at 2 and smoothly scaled at 1.5.
#include "fixture.h"
#include "text/error.h"

#include <QPainter>

#include <cmath>

namespace quelvar::testing {
namespace {

// The control drawn into a picture of the given device pixel ratio, on a transparent ground.
QImage Rendered(QWidget* control, qreal ratio) {
    QImage target((QSizeF(control->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    target.fill(Qt::transparent);
    control->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    return target;
}

// A picture over a transparent ground of the given size, from its top-left corner.
QImage Placed(const QImage& picture, QSize size) {
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    QImage plain = picture;
    plain.setDevicePixelRatio(1);
    painter.drawImage(0, 0, plain);
    return target;
}

// Mean difference per channel (0..255) of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(x.size(), y.size());
    if (x.size() != y.size())
        return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    return sum / (4.0 * x.width() * x.height());
}

using ScreenRatio = FormTest;

TEST_F(ScreenRatio, EveryIconPairHasA16And22PixelPictureAndTheir2xForms) {
    TForm1& f = Start();
    const std::pair<TImage*, TImage*> pairs[] = {
        {f.Image7, f.Image3},   {f.Image6, f.Image4},   {f.Image5, f.Image2},
        {f.Image15, f.Image14}, {f.Image17, f.Image16}, {f.Image18, f.Image19},
    };
    for (const auto& [small, large] : pairs) {
        SCOPED_TRACE(small->objectName().toStdString());
        EXPECT_EQ(small->Picture().size(), QSize(16, 16));
        EXPECT_EQ(large->Picture().size(), QSize(22, 22));
        for (const auto& [control, size] : {std::pair{small, 16}, std::pair{large, 22}}) {
            const QImage& twice = control->PictureFor(2);
            EXPECT_EQ(twice.size(), QSize(2 * size, 2 * size));
            EXPECT_EQ(twice.devicePixelRatio(), 2);
            EXPECT_EQ(control->PictureFor(1.5).size(), QSize(2 * size, 2 * size));
            EXPECT_EQ(control->PictureFor(1).size(), QSize(size, size));
        }
    }
}

TEST_F(ScreenRatio, AtRatio2TheBackgroundAndIconsAreTheir2xPicturesAt1xTheir1xOnes) {
    TForm1& f = Start();
    const QImage background1 = LoadPicture("bg_blau.jpg");
    const QImage background2 = LoadPicture("bg_blau@2x.jpg");
    const QImage at1 = Rendered(f.Image1, 1);
    const QImage at2 = Rendered(f.Image1, 2);
    EXPECT_EQ(MeanDifference(at1.copy(0, 0, 370, 155), Placed(background1, {370, 155})), 0);
    EXPECT_EQ(MeanDifference(at2.copy(0, 0, 740, 310), Placed(background2, {740, 310})), 0);
    // Beyond the picture the control stays clear: it is drawn at 370 x 155 logical pixels.
    EXPECT_EQ(qAlpha(at2.pixel(741, 100)), 0);
    EXPECT_EQ(qAlpha(at2.pixel(100, 311)), 0);

    for (const auto& [icon, name] : {std::pair{f.Image6, "open_16@2x.png"},
                                     std::pair{f.Image19, "answer_22@2x.png"}}) {
        SCOPED_TRACE(name);
        const QImage drawn = Rendered(icon, 2);
        EXPECT_EQ(MeanDifference(drawn, Placed(LoadPicture(name), drawn.size())), 0);
    }
}

// At 1.5 the 2x picture is scaled down smoothly; stretching the 1x grid by 1.5 doubles some
// of its pixels and not others, which distorts small shapes such as the at sign.
TEST_F(ScreenRatio, AtRatio1Point5AnIconIsIts2xPictureScaledDownSmoothly) {
    TForm1& f = Start();
    const QImage drawn = Rendered(f.Image6, 1.5); // 17 x 17 logical: 25 x 25 pixels
    const QSize size = drawn.size();
    const QImage smooth = LoadPicture("open_16@2x.png")
                              .scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage stretched = LoadPicture("open_16.png").scaled(24, 24);
    const double toSmooth = MeanDifference(drawn, Placed(smooth, size));
    const double toStretched = MeanDifference(drawn, Placed(stretched, size));
    EXPECT_LT(toSmooth, 4.0);
    EXPECT_GT(toStretched, 2 * toSmooth + 2) << toSmooth;
}

TEST_F(ScreenRatio, APictureCopiedFromItsHolderBringsIts2xFormAlong) {
    TForm1& f = Start();
    f.Vista1Click();
    EXPECT_EQ(f.Image1->PictureFor(2).cacheKey(), f.Image10->PictureFor(2).cacheKey())
        << "decoded once for the holder and the picture";
    const QImage at2 = Rendered(f.Image1, 2);
    EXPECT_EQ(MeanDifference(at2.copy(0, 0, 740, 310), Placed(LoadPicture("bg_vista@2x.jpg"), {740, 310})),
              0);
    f.Default1Click();
    EXPECT_EQ(f.Image1->PictureFor(2).size(), QSize(740, 310));
    EXPECT_EQ(f.Image1->Picture(), LoadPicture("bg_blau.jpg"));
}

// A picture decoded ahead on a thread of its own is the one drawn, at the ratio it was
// started for and at the other; one that can't be decoded says so when it is asked for,
// every time.
TEST_F(ScreenRatio, APictureDecodedAheadIsTheOneDrawn) {
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        TImage image(nullptr);
        image.SetPictureName("bg_vista.jpg");
        image.DecodeAhead(ratio);
        image.DecodeAhead(ratio); // started once
        const QImage& drawn = image.PictureFor(ratio);
        EXPECT_EQ(drawn.devicePixelRatio(), ratio);
        EXPECT_EQ(drawn, LoadPictureFor("bg_vista.jpg", ratio));
        EXPECT_EQ(image.PictureFor(3 - ratio), LoadPictureFor("bg_vista.jpg", 3 - ratio));
    }
    TImage missing(nullptr);
    missing.SetPictureName("fehlt.jpg");
    missing.DecodeAhead(1);
    EXPECT_THROW(missing.Picture(), Error);
    EXPECT_THROW(missing.Picture(), Error);
}

TEST_F(ScreenRatio, MenuPicturesAndTheWindowIconComeAtTheRatioTheyAreDrawnAt) {
    TForm1& f = Start();
    for (const auto& [item, name] : {std::pair{f.Design1->menuAction(), "menu_design"},
                                     std::pair{f.Hallo1, "menu_close"}}) {
        SCOPED_TRACE(name);
        const QIcon icon = item->icon();
        const QImage one = LoadPicture(std::string(name) + ".png");
        const QImage two = LoadPicture(std::string(name) + "@2x.png");
        const QPixmap at1 = icon.pixmap(QSize(16, 16), 1.0);
        EXPECT_EQ(at1.toImage().convertToFormat(one.format()), one);
        const QPixmap at2 = icon.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(at2.devicePixelRatio(), 2);
        EXPECT_EQ(at2.toImage().convertToFormat(two.format()), two);
        const QPixmap at15 = icon.pixmap(QSize(16, 16), 1.5);
        EXPECT_EQ(at15.size(), QSize(24, 24));
        EXPECT_LT(MeanDifference(at15.toImage(), two.scaled(24, 24, Qt::IgnoreAspectRatio,
                                                            Qt::SmoothTransformation)),
                  2.0);
        // Drawn through a painter of ratio 2, as a menu draws it.
        QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(2);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            icon.paint(&painter, QRect(0, 0, 16, 16));
        }
        EXPECT_EQ(MeanDifference(canvas, two), 0);
    }

    const QIcon window = PictureIcon({"app_16.png", "app_48.png"});
    EXPECT_EQ(window.availableSizes(), (QList<QSize>{{16, 16}, {48, 48}}));
    EXPECT_EQ(window.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
    EXPECT_EQ(window.pixmap(QSize(48, 48), 1.0).size(), QSize(48, 48));
    EXPECT_EQ(window.pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              LoadPicture("app_16@2x.png").convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(window.pixmap(QSize(48, 48), 2.0).size(), QSize(96, 96));
    EXPECT_EQ(window.pixmap(QSize(32, 32), 1.0).size(), QSize(32, 32)) << "the 48 scaled down";
}

} // namespace
} // namespace quelvar::testing
