/*
 * Loads named pictures and checks their natural sizes, then places one in a parent widget and
 * compares what it paints with its source pixmap. A name that matches no resource must yield a
 * null pixmap and a widget of zero size.
 */
#include "platform/kit/bitmap.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Bitmap, LoadsByNameRegardlessOfCaseAtNaturalSize)
{
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        {"FUNDO", 580, 391},   {"fundo", 580, 391},  {"Relogio", 48, 48}, {"OK2", 48, 48},
        {"configura", 32, 32}, {"SOFTWARE", 48, 48}, {"sair1", 26, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPixmap pixmap = kit::TBitmap::load(c.name);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(c.width, c.height));
    }
}

TEST(Bitmap, PictureStandsAtItsPixelsUnstretchedAndDoesNotMove)
{
    QWidget parent;
    parent.setObjectName("parent");
    parent.resize(900, 700);
    kit::TBitmap picture(&parent, 157, 220, "Fundo");
    parent.show();
    EXPECT_TRUE(picture.isLoaded());
    // The constructor takes the top before the left: 157 is the distance down and 220 the distance
    // across.
    EXPECT_EQ(picture.geometry(), QRect(220, 157, 580, 391));
    parent.resize(1000, 740);
    EXPECT_EQ(picture.geometry(), QRect(220, 157, 580, 391));

    // What it paints is the picture itself, pixel for pixel.
    const QImage shown = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both images are brought to the same format, since pixel values are compared directly.
    const QImage source = picture.pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), source.size());
    // (579, 390) is the last pixel of a 580 by 391 picture, so a shift or a stretch would show
    // there.
    for (QPoint p : {QPoint(0, 0), QPoint(290, 195), QPoint(579, 390), QPoint(100, 300)})
        EXPECT_EQ(shown.pixel(p), source.pixel(p)) << p.x() << "," << p.y();
}

TEST(Bitmap, MissingResourceGivesAnEmptyPicture)
{
    QWidget parent;
    kit::TBitmap picture(&parent, 3, 4, "nao_existe");
    EXPECT_FALSE(picture.isLoaded());
    EXPECT_EQ(picture.size(), QSize(0, 0));
    EXPECT_TRUE(kit::TBitmap::load("nao_existe").isNull());
}

} // namespace
