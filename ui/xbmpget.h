#pragma once

#include "platform/kit/get.h"

#include <QCursor>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace ui {

class TBmpGet;

// The field's action: run by F2 and by a click on its bitmap, with the
// field; its result is what KeyDown() gives for F2.
using BmpGetAction = std::function<long(TBmpGet& field)>;

// How a TBmpGet (and so a VoTget) is created: every value of the kit's
// entry field by its name, and the three of the bitmap. Left out, each is
// none: no bitmap, no action, no spinner.
struct BmpGetOptions : kit::GetOptions {
    std::string cResName; // bitmap resource shown in the field
    std::string cBmpFile; // bitmap file, used when cResName is empty
    BmpGetAction bAction;
};

// The small picture a TBmpGet shows inside itself: a child of the field,
// placed in the field's pixels, as large as its bitmap but no larger than
// the field, borderless; a left click runs its action.
class BmpGetBitmap : public QWidget {
    Q_OBJECT
public:
    BmpGetBitmap(TBmpGet* field, int top, int left, QPixmap pixmap, std::function<void()> onClick,
                 const std::optional<QCursor>& cursor);

    [[nodiscard]] const QPixmap& pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_pixmap;
    std::function<void()> m_onClick;
};

// An entry field that can show a small bitmap at its right edge (at its left
// edge when the text is right-aligned) and run an action on F2 or on a click
// on that bitmap. The bitmap is made by Default() when the dialog's window is
// made (Initiate) or by SetBitmap(), and only with an action and a bitmap
// name. Its character handling is the system's (ui::KeyChar). To the kit it
// is a plain entry field: ClassName() answers "TGET".
//
// Positions of the bitmap count in pixels from the field's top left corner;
// the bitmap is owned by the field and ends with it.
class TBmpGet : public kit::TGet {
    Q_OBJECT
public:
    explicit TBmpGet(const BmpGetOptions& options);

    // The field is owned by its dialog (options.oWnd).
    static TBmpGet* New(const BmpGetOptions& options);
    // A field of a dialog held in the resources (see kit::GetOptions::nId).
    static TBmpGet* ReDefine(const BmpGetOptions& options);

    [[nodiscard]] std::string ClassName() const override { return "TGET"; }
    void Default();
    void Initiate(QWidget* hDlg) override;
    long KeyDown(int nKey, long nFlags) override;
    long KeyChar(int nKey, long nFlags) override;
    void SetBitmap(const std::string& cResName, const std::string& cBmpFile, BmpGetAction bAction,
                   std::optional<QCursor> oCursor = std::nullopt);
    void DelBitmap();

    [[nodiscard]] const std::string& cResName() const { return m_resName; }
    [[nodiscard]] const std::string& cBmpFile() const { return m_bmpFile; }
    [[nodiscard]] const BmpGetAction& bAction() const { return m_action; }
    // The bitmap's click action as Default() made it: focus to the field,
    // pending window messages, then the action only if the field has the
    // focus; nothing when it could not get it.
    [[nodiscard]] const std::function<std::optional<long>()>& bBmpAction() const
    {
        return m_bmpAction;
    }
    [[nodiscard]] BmpGetBitmap* oBmp() const { return m_bmp; }
    [[nodiscard]] const std::optional<QCursor>& oBmpCursor() const { return m_bmpCursor; }

private:
    [[nodiscard]] QPixmap loadBitmap() const;
    void endBitmap();

    std::string m_resName;
    std::string m_bmpFile;
    BmpGetAction m_action;
    std::function<std::optional<long>()> m_bmpAction;
    BmpGetBitmap* m_bmp = nullptr;
    std::optional<QCursor> m_bmpCursor;
};

} // namespace ui
