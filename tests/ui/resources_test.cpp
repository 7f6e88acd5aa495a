#include "platform/kit/bitmap.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

extern char** environ;

namespace {

struct PictureCase {
    std::string name;   // as the screens ask for it
    const char* path;   // the resource it must resolve to
    int width;
    int height;
    bool opaque;        // the dialog pictures cover their square; the exit button's lets the bar show through
};

const PictureCase kPictures[] = {
    {"FUNDO", ":/lumora/bitmaps/fundo.svg", 580, 391, true},
    {"sair1", ":/lumora/bitmaps/sair1.svg", 26, 26, false},
    {"Relogio", ":/lumora/bitmaps/relogio.svg", 48, 48, true},
    {"Ok2", ":/lumora/bitmaps/ok2.svg", 48, 48, true},
    {"Software", ":/lumora/bitmaps/software.svg", 48, 48, true},
    {"configura", ":/lumora/bitmaps/configura.svg", 32, 32, true},
};

TEST(ResourcesTest, EveryPictureIsBuiltInAtItsSize)
{
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::exists(QString::fromLatin1(c.path)));
        QSvgRenderer svg{QString::fromLatin1(c.path)};
        ASSERT_TRUE(svg.isValid());
        EXPECT_EQ(svg.defaultSize(), QSize(c.width, c.height));

        // The kit finds it whatever the case of the name.
        const QPixmap picture = kit::TBitmap::load(c.name);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(c.width, c.height));

        QImage image(c.width, c.height, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                transparent += qAlpha(image.pixel(x, y)) != 255;
            }
        }
        if (c.opaque) {
            EXPECT_EQ(transparent, 0) << "pixels not fully covered";
        } else {
            for (const QPoint corner : {QPoint(0, 0), QPoint(c.width - 1, 0), QPoint(c.width - 1, c.height - 1)})
                EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << "the background shows at " << corner.x() << ", " << corner.y();
        }
    }
}

TEST(ResourcesTest, ProgramIconIsBuiltIn)
{
    const QString path = QStringLiteral(":/lumora/icons/quiveral.svg");
    ASSERT_TRUE(QFile::exists(path));
    QSvgRenderer svg{path};
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.defaultSize().width(), svg.defaultSize().height());
}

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
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourcesTest, DesktopEntryValidates)
{
    const std::string entry = std::string(LUMORA_BINARY_DIR) + "/resources/org.lumora.Lumora.desktop";
    ASSERT_TRUE(QFile::exists(QString::fromStdString(entry)));
    const int rc = run({"desktop-file-validate", entry});
    if (rc == -1 || rc == 127) {
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    }
    EXPECT_EQ(rc, 0);
}

} // namespace
