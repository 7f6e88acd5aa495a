/*
 * Checks that the built-in pictures and the program icon look like the SVG files in the source
 * tree, and that the generated desktop entry is valid. Each picture is loaded through the kit, its
 * SVG is rendered again at the same size, and the two images are compared channel by channel with
 * a small tolerance. Both images are brought to the same unpremultiplied format first, so that the
 * numbers are comparable.
 */
#include "platform/kit/bitmap.h"
#include "platform/kit/window.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

struct PictureCase {
    std::string name;   // as the screens ask for it
    const char* source; // the SVG it is drawn from, in the source tree
    int width;
    int height;
    bool opaque; // the dialog pictures cover their square; the exit button's lets the bar show
                 // through
};

const PictureCase kPictures[] = {
    {"FUNDO", "bitmaps/fundo.svg", 580, 391, true},
    {"sair1", "bitmaps/sair1.svg", 26, 26, false},
    {"Relogio", "bitmaps/relogio.svg", 48, 48, true},
    {"Ok2", "bitmaps/ok2.svg", 48, 48, true},
    {"Software", "bitmaps/software.svg", 48, 48, true},
    {"configura", "bitmaps/configura.svg", 32, 32, true},
};

QString sourcePath(const char* relative)
{
    return QString::fromUtf8(LUMORA_SOURCE_DIR) + QStringLiteral("/resources/") +
           QString::fromUtf8(relative);
}

// Draws the SVG stretched over the whole of `size`, whatever its own default size is.
QImage rendered(const QString& svgPath, QSize size)
{
    QSvgRenderer svg{svgPath};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so without this the parts the SVG leaves bare would
    // hold random pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of any channel of any pixel; the built-in picture
// is the source rendered at build time, so it differs by rounding at most.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

TEST(ResourcesTest, EveryPictureIsBuiltInAtItsSizeAsItsSourceDrawsIt)
{
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.name);
        QSvgRenderer svg{sourcePath(c.source)};
        // An ASSERT that fails ends the whole test, so the pictures after this one are not checked
        // in that run.
        ASSERT_TRUE(svg.isValid());
        EXPECT_EQ(svg.defaultSize(), QSize(c.width, c.height));

        // The kit finds it whatever the case of the name.
        const QPixmap picture = kit::TBitmap::load(c.name);
        ASSERT_FALSE(picture.isNull());
        // The reference is rendered at whatever size the loaded image has, so a picture of the
        // wrong size has to be caught here and not by the comparison.
        ASSERT_EQ(picture.size(), QSize(c.width, c.height));
        const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_LE(largestDifference(image, rendered(sourcePath(c.source), image.size())), 8);

        int transparent = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The comparison counts as 1 or 0, so this totals the pixels that are even
                // slightly see-through.
                transparent += qAlpha(image.pixel(x, y)) != 255;
            }
        }
        if (c.opaque) {
            EXPECT_EQ(transparent, 0) << "pixels not fully covered";
        } else {
            // Pixel positions start at 0, so the last column of a picture 26 wide is 25.
            for (const QPoint corner :
                 {QPoint(0, 0), QPoint(c.width - 1, 0), QPoint(c.width - 1, c.height - 1)})
                EXPECT_EQ(qAlpha(image.pixel(corner)), 0)
                    << "the background shows at " << corner.x() << ", " << corner.y();
        }
    }
}

TEST(ResourcesTest, ProgramIconIsBuiltInAtEachSize)
{
    const QIcon icon = kit::TWindow::loadIcon("QUIVERAL");
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 64}) {
        SCOPED_TRACE(size);
        // A picture of its own, not one scaled from another size.
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image =
            icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        // QIcon may hand back a smaller pixmap than asked for, and that would still match a
        // reference rendered at its own size.
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_LE(
            largestDifference(image, rendered(sourcePath("icons/quiveral.svg"), image.size())), 8);
    }
}

// Returns the exit code, or -1 when the program was not spawned or was ended by a signal. The
// child shares the test's environment and output, so what a validator prints appears in the log.
int run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourcesTest, DesktopEntryValidates)
{
    const std::string entry =
        std::string(LUMORA_BINARY_DIR) + "/resources/org.lumora.Lumora.desktop";
    ASSERT_TRUE(QFile::exists(QString::fromStdString(entry)));
    const int rc = run({"desktop-file-validate", entry});
    // Depending on the system, a program that cannot be executed shows up as a spawn error or as a
    // child that exits with 127. Both lead to a skip; other nonzero codes are the validator's
    // verdict and fail the test.
    if (rc == -1 || rc == 127) {
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    }
    EXPECT_EQ(rc, 0);
}

} // namespace
