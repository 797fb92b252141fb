// The desktop backend's modal UI: message boxes and the dialogs built from the templates, both
// run by the platform's modal loop so that paints and notifications go on while they are open.
#include "platform/backends/qt/qt_backend.h"
#include "platform/win/codepage.h"

#include "platform/files/game_files.h"
#include "platform/files/mapped_file.h"
#include "platform/gdi/gdi.h"
#include "platform/win/dialog_model.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QTextOption>
#include <QPushButton>
#include <QStyle>
#include <QRadioButton>
#include <QValidator>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cmath>

namespace plat::qt {

namespace {

// The programs' 8-bit text as the host's.
QString HostText(const std::string& s) {
  const std::string utf8 = AnsiToUtf8(s);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Typed text in the programs' 8-bit code page, or nothing when it holds a character the code
// page lacks.
std::optional<std::string> AnsiText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToAnsi(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

// Where the owner's client area starts on the screen (dialog positions count from there).
QPoint ClientOrigin(Window* owner) {
  FrameWidget* f = QtBackend::FrameOf(owner);
  if (!f) return QPoint(0, 0);
  return f->Client->mapToGlobal(QPoint(0, 0));
}

// Qt puts the program's name into an empty title; the box or dialog asked for none.
QString Caption(const QString& text) { return text.isEmpty() ? QStringLiteral(" ") : text; }

// The faces that come with the programs are given to Qt from the mapping the text layer reads
// them from: the boxes and dialogs then draw with the very files the platform measured their
// text with, and the system's copies of the same fonts are not mapped beside them.
void UseBundledFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const std::string& name : BundledFontFiles()) {
    const std::string path = FindGameFile(name);
    const MappedFile file = path.empty() ? MappedFile{} : MapFileOnce(path);
    if (file.Data)
      QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
          reinterpret_cast<const char*>(file.Data), static_cast<qsizetype>(file.Size)));
  }
}

// The Qt font for a platform font: the face it resolved to, at its pixel size, so that the
// widgets draw the text the platform measured.
QFont FontFor(const LOGFONT& lf) {
  UseBundledFonts();
  HFONT h = CreateFontIndirect(&lf);
  QFont f(QString::fromStdString(ResolvedFontFamily(h)));
  DeleteObject(h);
  f.setStyleHint(QFont::SansSerif);
  const int cell = TextHeight(lf);
  f.setPixelSize(std::max(1, lf.lfHeight < 0 ? -lf.lfHeight : cell * 3 / 4 + 1));
  f.setWeight(lf.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
  return f;
}

// A message box's text, drawn with the tab stops the platform measured it with (a QLabel has
// stops of its own and clipped what followed a tab).
class BoxText : public QWidget {
public:
  BoxText(const QString& text, int tabStop, QWidget* parent)
      : QWidget(parent), Text(text), TabStop(tabStop) {}
  const QString Text;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(TabStop);
    p.drawText(QRectF(rect()), Text, option);
  }

private:
  int TabStop;
};

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The title bar a dialog or box asks the window manager for, as Motif hints: a close box and the
// window menu only with a system menu, minimise and maximise buttons only when the style names
// them, a sizing border only when it has one. Qt's flags give no hints at all for a window
// without a close box, so the X11 property is written here, after Qt wrote its own at show().
void AskForFrame(QWidget* w, bool close, bool minimize, bool maximize, bool sizable) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  const char name[] = "_MOTIF_WM_HINTS";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
  if (!atom) return;
  enum : uint32_t { Functions = 1, Decorations = 2 };
  enum : uint32_t { FResize = 2, FMove = 4, FMinimize = 8, FMaximize = 16, FClose = 32 };
  enum : uint32_t {
    DBorder = 2,
    DResizeH = 4,
    DTitle = 8,
    DMenu = 16,
    DMinimize = 32,
    DMaximize = 64
  };
  uint32_t functions = FMove, decorations = DBorder | DTitle;
  if (sizable) functions |= FResize, decorations |= DResizeH;
  if (close) functions |= FClose, decorations |= DMenu;
  if (minimize) functions |= FMinimize, decorations |= DMinimize;
  if (maximize) functions |= FMaximize, decorations |= DMaximize;
  const uint32_t hints[5] = {Functions | Decorations, functions, decorations, 0, 0};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(w->winId()), atom->atom,
                      atom->atom, 32, 5, hints);
  xcb_flush(c);
  free(atom);
}

// A message box's keys and close box, as the platform's layout rules them: a button's mnemonic
// letter answers it, Escape and the close box answer what the layout says, or nothing.
class BoxDialog : public QDialog {
public:
  BoxDialog(QWidget* parent, const MessageBoxLayout& layout, int& answer)
      : QDialog(parent), Layout(layout), Answer(answer) {}

protected:
  void keyPressEvent(QKeyEvent* e) override {
    const bool escape = e->key() == Qt::Key_Escape;
    const QString text = e->text();
    int key =
        escape ? MessageBoxLayout::EscapeKey
        : text.size() == 1 && text[0].unicode() < 0x80 && !(e->modifiers() & Qt::ControlModifier)
            ? text[0].unicode()
            : 0;
    if (const int id = key ? Layout.KeyAnswer(key) : 0) {
      if (!Answer) Answer = id;
      return;
    }
    if (escape) return; // Escape does nothing here: the box has no answer for it
    QDialog::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (!Answer) Answer = Layout.EscapeId;
  }

private:
  const MessageBoxLayout& Layout;
  int& Answer;
};

} // namespace

// ---- message boxes --------------------------------------------------------------------------

int QtBackend::MessageBox(Window* owner, const std::string& text, const std::string& caption,
                          UINT type) {
  // The platform lays the box out with its own metrics (wide enough for the caption too); the
  // dialog only puts the parts where the layout says.
  const MessageBoxLayout layout = LayoutMessageBox(text, caption, type);
  int answer = 0;
  BoxDialog box(WidgetOf(owner), layout, answer);
  box.setObjectName(QStringLiteral("DicemereMessageBox"));
  box.setWindowTitle(Caption(HostText(caption)));
  box.setWindowFlags(layout.CloseBox ? Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                     : Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  box.setFont(FontFor(SystemFont()));
  box.setFixedSize(layout.Width, layout.Height);
  if (layout.IconKind) {
    QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
    switch (layout.IconKind) {
    case 0x10: which = QStyle::SP_MessageBoxCritical; break;
    case 0x20: which = QStyle::SP_MessageBoxQuestion; break;
    case MB_ICONEXCLAMATION: which = QStyle::SP_MessageBoxWarning; break;
    default: break;
    }
    auto* icon = new QLabel(&box);
    const QRect r = ToQRect(layout.Icon);
    icon->setPixmap(box.style()->standardIcon(which, nullptr, &box).pixmap(r.size()));
    icon->setGeometry(r);
  }
  auto* label = new BoxText(HostText(text), layout.TabStop, &box);
  label->setObjectName(QStringLiteral("text"));
  label->setGeometry(ToQRect(layout.Text));
  for (const auto& b : layout.Buttons) {
    auto* button = new QPushButton(HostText(b.Label), &box);
    button->setGeometry(ToQRect(b.Rect));
    button->setAutoDefault(false);
    button->setDefault(b.Default);
    if (b.Default) button->setFocus();
    const int id = b.Id;
    QObject::connect(button, &QPushButton::clicked, &box, [&answer, id] { answer = id; });
  }
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  AskForFrame(&box, layout.CloseBox, false, false, false);
  box.raise();
  box.activateWindow();
  RunModalLoop([&answer] { return answer != 0; });
  // (A box the host took away unanswered declines, as the unscripted headless box does.)
  return answer ? answer : layout.EscapeId ? layout.EscapeId : layout.Buttons.back().Id;
}

// ---- dialogs from templates -----------------------------------------------------------------

namespace {

// An edit box takes only what the dialog's model accepts.
class ModelValidator : public QValidator {
public:
  ModelValidator(QLineEdit* edit, DialogModel& model, int id)
      : QValidator(edit), Model(model), Id(id) {}
  State validate(QString& input, int&) const override {
    // The programs' texts are 8-bit: a character their code page lacks cannot be typed.
    auto bytes = AnsiText(input);
    return bytes && Model.Accepts(Id, *bytes) ? Acceptable : Invalid;
  }

private:
  DialogModel& Model;
  int Id;
};

class TemplateDialog : public QDialog {
public:
  TemplateDialog(QWidget* parent, DialogModel& model) : QDialog(parent), Model(model) {}
  DialogModel& Model;
  std::vector<std::pair<int, QRadioButton*>> Radios;
  std::vector<std::pair<int, QWidget*>> Widgets;

  // Shows what the model decided after an event.
  void Refresh() {
    for (auto& [id, b] : Radios)
      if (const DialogControl* c = Model.Find(id)) b->setChecked(c->Checked);
    if (Model.Ended()) hide();
  }
  int FocusId() const {
    for (auto& [id, w] : Widgets)
      if (w == focusWidget()) return id;
    return 0;
  }

protected:
  // The arrows on a button are the dialog's: the model walks the group and checks the radio
  // button it reaches (Qt's own buttons would only move the focus). An edit box keeps them.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || qobject_cast<QLineEdit*>(watched))
      return QDialog::eventFilter(watched, e);
    DialogKey key;
    switch (static_cast<QKeyEvent*>(e)->key()) {
    case Qt::Key_Up: key = DialogKey::Up; break;
    case Qt::Key_Down: key = DialogKey::Down; break;
    case Qt::Key_Left: key = DialogKey::Left; break;
    case Qt::Key_Right: key = DialogKey::Right; break;
    default: return QDialog::eventFilter(watched, e);
    }
    const int to = Model.Key(key, FocusId());
    for (auto& [id, w] : Widgets)
      if (id == to) w->setFocus(Qt::TabFocusReason);
    Refresh();
    return true;
  }
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Model.Key(DialogKey::Enter, FocusId());
      Refresh();
      return;
    case Qt::Key_Escape:
      Model.Key(DialogKey::Escape);
      Refresh();
      return;
    default: QDialog::keyPressEvent(e);
    }
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    Model.Close();
    Refresh();
  }
};

// Title-bar buttons as the style asks: a close box only with a system menu, minimise and
// maximise only when named.
Qt::WindowFlags FrameFlags(bool close, bool minimize, bool maximize) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (close) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (minimize) flags |= Qt::WindowMinimizeButtonHint;
  if (maximize) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

} // namespace

void QtBackend::RunDialog(Window* owner, DialogModel& model) {
  const DialogFrameInfo& frame = model.Frame();
  TemplateDialog dlg(WidgetOf(owner), model);
  dlg.setFont(FontFor(model.Font()));
  dlg.setWindowTitle(Caption(HostText(frame.Caption)));
  dlg.setWindowFlags(FrameFlags(frame.CloseBox, frame.MinimizeBox, frame.MaximizeBox));

  QWidget* firstFocus = nullptr;
  const int focusId = model.FirstFocus();
  for (const DialogControl& c : model.Controls()) {
    QWidget* control = nullptr;
    const int id = c.Id;
    switch (c.Kind) {
    case ControlKind::AutoRadioButton: {
      auto* b = new QRadioButton(HostText(c.Text), &dlg);
      // The model checks and unchecks; Qt only reports the click.
      b->setAutoExclusive(false);
      b->setChecked(c.Checked);
      QObject::connect(b, &QRadioButton::clicked, &dlg, [&dlg, id] {
        dlg.Model.Click(id);
        dlg.Refresh();
      });
      dlg.Radios.emplace_back(id, b);
      control = b;
      break;
    }
    case ControlKind::Edit: {
      auto* e = new QLineEdit(&dlg);
      e->setFrame(c.Border);
      e->setTextMargins(0, 0, 0, 0);
      e->setValidator(new ModelValidator(e, model, id));
      e->setText(HostText(c.Text));
      QObject::connect(e, &QLineEdit::textChanged, &dlg, [&dlg, e, id](const QString& text) {
        auto bytes = AnsiText(text);
        if (!bytes || !dlg.Model.EditText(id, *bytes))
          if (const DialogControl* now = dlg.Model.Find(id)) e->setText(HostText(now->Text));
      });
      control = e;
      break;
    }
    case ControlKind::Static: {
      auto* l = new QLabel(HostText(c.Text), &dlg);
      l->setTextFormat(Qt::PlainText);
      Qt::Alignment align = Qt::AlignLeft;
      if (c.Align == 1) align = Qt::AlignHCenter;
      if (c.Align == 2) align = Qt::AlignRight;
      l->setAlignment(align | Qt::AlignTop);
      control = l;
      break;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
      auto* b = new QPushButton(HostText(c.Text), &dlg);
      b->setAutoDefault(false);
      b->setDefault(c.Default);
      QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, id] {
        dlg.Model.Click(id);
        dlg.Refresh();
      });
      control = b;
      break;
    }
    }
    control->setGeometry(ToQRect(c.Rect));
    control->setEnabled(c.Enabled);
    if (c.Kind != ControlKind::Static) {
      control->setFocusPolicy(c.TabStop ? Qt::StrongFocus : Qt::ClickFocus);
      dlg.Widgets.emplace_back(id, control);
      control->installEventFilter(&dlg);
      if (id == focusId && !firstFocus) firstFocus = control;
    }
  }

  const QSize size(frame.Width, frame.Height);
  if (frame.Sizable)
    dlg.resize(size);
  else
    dlg.setFixedSize(size);
  dlg.move(ClientOrigin(owner) + QPoint(frame.X, frame.Y));
  dlg.setWindowModality(Qt::ApplicationModal);
  dlg.show();
  AskForFrame(&dlg, frame.CloseBox, frame.MinimizeBox, frame.MaximizeBox, frame.Sizable);
  dlg.raise();
  dlg.activateWindow();
  // The first tab stop takes the focus; an edit box shows its text selected.
  if (firstFocus) {
    firstFocus->setFocus(Qt::TabFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(firstFocus)) e->selectAll();
  }
  RunModalLoop([&model] { return model.Ended(); });
  if (!model.Ended()) model.Abandon();
}

} // namespace plat::qt
