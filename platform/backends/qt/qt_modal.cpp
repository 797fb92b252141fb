// The desktop backend's modal UI: message boxes and the dialogs built from the templates, both
// run by the platform's modal loop so that paints and notifications go on while they are open.
#include "platform/backends/qt/qt_backend.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include <cmath>

namespace plat::qt {

namespace {

QString Latin1(const char* s) { return QString::fromLatin1(s ? s : ""); }
QString Latin1(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Where the owner's client area starts on the screen (dialog positions count from there).
QPoint ClientOrigin(Window* owner) {
  FrameWidget* f = QtBackend::FrameOf(owner);
  if (!f) return QPoint(0, 0);
  return f->Client->mapToGlobal(QPoint(0, 0));
}

// Qt puts the program's name into an empty title; the box or dialog asked for none.
QString Caption(const QString& text) { return text.isEmpty() ? QStringLiteral(" ") : text; }

} // namespace

// ---- message boxes --------------------------------------------------------------------------

int QtBackend::MessageBox(Window* owner, const std::string& text, const std::string& caption,
                          UINT type) {
  QMessageBox box(WidgetOf(owner));
  box.setWindowTitle(Caption(Latin1(caption)));
  box.setTextFormat(Qt::PlainText);
  box.setText(Latin1(text));
  switch (type & 0xF0) {
  case 0x10: box.setIcon(QMessageBox::Critical); break;
  case 0x20: box.setIcon(QMessageBox::Question); break;
  case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
  case 0x40: box.setIcon(QMessageBox::Information); break;
  default: box.setIcon(QMessageBox::NoIcon); break;
  }
  // Escape and the close box give the answer that declines.
  QAbstractButton* escape = nullptr;
  switch (type & MB_TYPEMASK) {
  case MB_YESNO:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    escape = box.button(QMessageBox::No);
    break;
  case MB_OKCANCEL:
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    escape = box.button(QMessageBox::Cancel);
    break;
  default:
    box.setStandardButtons(QMessageBox::Ok);
    escape = box.button(QMessageBox::Ok);
    break;
  }
  box.setEscapeButton(escape);
  box.setWindowModality(Qt::ApplicationModal);
  bool answered = false;
  QObject::connect(&box, &QMessageBox::finished, [&answered] { answered = true; });
  box.show();
  box.raise();
  box.activateWindow();
  RunModalLoop([&answered] { return answered; });
  QAbstractButton* clicked = box.clickedButton();
  if (!clicked) clicked = escape;
  switch (box.standardButton(clicked)) {
  case QMessageBox::Yes: return IDYES;
  case QMessageBox::No: return IDNO;
  case QMessageBox::Cancel: return IDCANCEL;
  default: return IDOK;
  }
}

// ---- dialogs from templates -----------------------------------------------------------------

namespace {

// An edit box without automatic scrolling takes no character that would not fit in its width.
class FitValidator : public QValidator {
public:
  explicit FitValidator(QLineEdit* edit, bool mustFit) : QValidator(edit), Edit(edit), MustFit(mustFit) {}
  State validate(QString& input, int&) const override {
    for (QChar c : input)
      if (c.unicode() > 0xFF) return Invalid; // names are single Latin-1 bytes
    if (MustFit && Edit->fontMetrics().horizontalAdvance(input) > Room()) return Invalid;
    return Acceptable;
  }

private:
  int Room() const {
    QStyleOptionFrame opt;
    opt.initFrom(Edit);
    opt.rect = Edit->contentsRect();
    opt.lineWidth = Edit->hasFrame() ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, Edit) : 0;
    QRect r = Edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, Edit);
    QMargins m = Edit->textMargins();
    // QLineEdit keeps two pixels free on each side of its text, and one for the text cursor.
    return r.width() - m.left() - m.right() - 2 * 2 - 1;
  }
  QLineEdit* Edit;
  bool MustFit;
};

class TemplateDialog : public QDialog {
public:
  TemplateDialog(QWidget* parent, DialogRun& run) : QDialog(parent), Run(run) {}
  DialogRun& Run;
  bool Ended = false;
  bool CanClose = true;
  std::vector<std::pair<int, QRadioButton*>> Radios;
  std::vector<std::pair<int, QLineEdit*>> Edits;

  void End(int result) {
    if (Ended) return;
    for (auto& [id, r] : Radios) Run.Controls[id].Checked = r->isChecked();
    for (auto& [id, e] : Edits) {
      QByteArray bytes = e->text().toLatin1();
      Run.Controls[id].Text.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    Run.Result = result;
    Ended = true;
    hide();
  }

protected:
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The focused push button answers Enter; anywhere else OK is the default command.
      if (auto* b = qobject_cast<QPushButton*>(focusWidget())) b->click();
      else End(IDOK);
      return;
    case Qt::Key_Escape:
      End(IDCANCEL);
      return;
    default:
      QDialog::keyPressEvent(e);
    }
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (CanClose) End(IDCANCEL);
  }
};

// The base units of a dialog font: the average width of the 52 letters and the line height.
struct BaseUnits {
  double X, Y;
};
BaseUnits UnitsOf(const QFont& font) {
  QFontMetricsF m(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return BaseUnits{m.horizontalAdvance(letters) / 52.0, static_cast<double>(QFontMetrics(font).height())};
}

int Px(int du, double base, int per) { return static_cast<int>(std::lround(du * base / per)); }

} // namespace

// The font of dialogs that name none. The templates were laid out for the classic system font,
// a bold sans whose base units were 8 x 16 pixels; Liberation Sans Bold at 10 points comes to
// 8 x 15, so texts fill their controls as they were meant to.
static QFont SystemDialogFont() {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(10);
  f.setWeight(QFont::Bold);
  return f;
}

void QtBackend::RunDialog(Window* owner, DialogRun& run) {
  const DialogTemplate& t = *run.Template;
  TemplateDialog dlg(WidgetOf(owner), run);
  QFont font = SystemDialogFont();
  if (t.FontFace && t.FontPoints > 0) {
    // A face that is not installed (the templates' "Ariel") falls back through fontconfig.
    font = QFont(Latin1(t.FontFace));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(t.FontPoints);
  }
  dlg.setFont(font);
  const BaseUnits u = UnitsOf(font);
  auto rect = [&u](int x, int y, int w, int h) {
    return QRect(Px(x, u.X, 4), Px(y, u.Y, 8), Px(w, u.X, 4), Px(h, u.Y, 8));
  };

  dlg.setWindowTitle(Caption(Latin1(t.Caption)));
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (t.Style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  dlg.setWindowFlags(flags);
  dlg.CanClose = (t.Style & WS_SYSMENU) != 0;

  QButtonGroup* group = nullptr;
  QWidget* firstFocus = nullptr;
  for (const DialogItemTemplate& item : t.Items) {
    if (item.Style & WS_GROUP) group = nullptr;
    QWidget* control = nullptr;
    const ControlState& state = run.Controls[item.Id];
    switch (item.Kind) {
    case ControlKind::AutoRadioButton: {
      auto* b = new QRadioButton(Latin1(item.Text), &dlg);
      b->setAutoExclusive(false);
      if (!group) {
        group = new QButtonGroup(&dlg);
        group->setExclusive(true);
      }
      group->addButton(b);
      b->setChecked(state.Checked);
      dlg.Radios.emplace_back(item.Id, b);
      control = b;
      break;
    }
    case ControlKind::Edit: {
      auto* e = new QLineEdit(&dlg);
      e->setFrame((item.Style & WS_BORDER) != 0);
      if (state.TextLimit > 0) e->setMaxLength(state.TextLimit);
      e->setValidator(new FitValidator(e, (item.Style & ES_AUTOHSCROLL) == 0));
      e->setText(Latin1(state.Text));
      dlg.Edits.emplace_back(item.Id, e);
      control = e;
      break;
    }
    case ControlKind::Static: {
      auto* l = new QLabel(Latin1(item.Text), &dlg);
      l->setTextFormat(Qt::PlainText);
      Qt::Alignment align = Qt::AlignLeft;
      if ((item.Style & 3) == 1) align = Qt::AlignHCenter;
      if ((item.Style & 3) == 2) align = Qt::AlignRight;
      l->setAlignment(align | Qt::AlignTop);
      control = l;
      break;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
      auto* b = new QPushButton(Latin1(item.Text), &dlg);
      b->setAutoDefault(false);
      b->setDefault(item.Kind == ControlKind::DefPushButton);
      const int id = item.Id;
      QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, id] {
        if (id == IDOK || id == IDCANCEL) dlg.End(id);
      });
      control = b;
      break;
    }
    }
    control->setGeometry(rect(item.X, item.Y, item.W, item.H));
    if (item.Style & WS_DISABLED) control->setEnabled(false);
    if (item.Kind != ControlKind::Static) {
      if (item.Style & WS_TABSTOP) {
        control->setFocusPolicy(Qt::StrongFocus);
        if (!firstFocus && control->isEnabled()) firstFocus = control;
      } else {
        control->setFocusPolicy(Qt::ClickFocus);
      }
    }
  }

  const QRect client = rect(t.X, t.Y, t.W, t.H);
  if (t.Style & WS_THICKFRAME) dlg.resize(client.size());
  else dlg.setFixedSize(client.size());
  dlg.move(ClientOrigin(owner) + client.topLeft());
  dlg.setWindowModality(Qt::ApplicationModal);
  dlg.show();
  dlg.raise();
  dlg.activateWindow();
  // The first tab stop takes the focus; an edit box shows its text selected.
  if (firstFocus) {
    firstFocus->setFocus(Qt::TabFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(firstFocus)) e->selectAll();
  }
  RunModalLoop([&dlg] { return dlg.Ended; });
  if (!dlg.Ended) dlg.End(IDCANCEL);
}

} // namespace plat::qt
