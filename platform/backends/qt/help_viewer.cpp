// The desktop help viewer: one window with the topic as rich text, Contents, Back and Forward,
// and a search that lists the topics holding the words typed.
#include "platform/backends/qt/help_viewer.h"
#include "platform/backends/qt/qt_backend.h"

#include "platform/files/dosfile.h"
#include "platform/help/helpfile.h"
#include "platform/help/winhelp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace plat::qt {
namespace {

namespace help = plat::help;

QString FromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

class HelpWindow : public QWidget {
public:
  HelpWindow(help::HelpFile file, const QString& path) {
    setObjectName("DicemereHelp");
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The viewer's own icon, the one the desktop menu's Help item shows.
    setWindowIcon(ProgramIcon("HELP_ICON"));
    resize(640, 560);

    ContentsButton = MakeButton("&Contents", "HelpContents");
    BackButton = MakeButton("&Back", "HelpBack");
    ForwardButton = MakeButton("&Forward", "HelpForward");
    SearchBox = new QLineEdit(this);
    SearchBox->setObjectName("HelpSearch");
    SearchBox->setPlaceholderText("Search for a word");
    SearchBox->setClearButtonEnabled(true);
    SearchButton = MakeButton("&Search", "HelpSearchButton");

    auto* bar = new QHBoxLayout;
    bar->addWidget(ContentsButton);
    bar->addWidget(BackButton);
    bar->addWidget(ForwardButton);
    bar->addSpacing(12);
    bar->addWidget(SearchBox, 1);
    bar->addWidget(SearchButton);

    ListLabel = new QLabel(this);
    ListLabel->setObjectName("HelpListLabel");
    List = new QListWidget(this);
    List->setObjectName("HelpResults");
    List->setWordWrap(true);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List->setSpacing(1);
    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(ListLabel);
    sideLayout->addWidget(List, 1);

    View = new QTextBrowser(this);
    View->setObjectName("HelpView");
    View->setOpenLinks(false);
    View->document()->setDocumentMargin(14);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(side);
    split->addWidget(View);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 440});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(ContentsButton, &QPushButton::clicked, this, [this] {
      // The contents are the whole list's: a search's results make way for it.
      ListAllTopics();
      ShowTopic(File.Contents());
    });
    connect(BackButton, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(ForwardButton, &QPushButton::clicked, this, [this] { Step(+1); });
    connect(SearchButton, &QPushButton::clicked, this, [this] { RunSearch(); });
    connect(SearchBox, &QLineEdit::returnPressed, this, [this] { RunSearch(); });
    connect(SearchBox, &QLineEdit::textChanged, this, [this](const QString& t) {
      if (t.trimmed().isEmpty()) ListAllTopics();
    });
    connect(List, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { OpenItem(item); });
    connect(List, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OpenItem(item); });
    // The arrow keys move the highlight: the page follows it at once.
    connect(List, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { OpenItem(item); });
    connect(View, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { FollowLink(url); });
    auto* back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, this, [this] { Step(-1); });
    auto* forward = new QShortcut(QKeySequence::Forward, this);
    connect(forward, &QShortcut::activated, this, [this] { Step(+1); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
      SearchBox->setFocus();
      SearchBox->selectAll();
    });

    SetFile(std::move(file), path);
  }

  // A new copy of the file (the program asked again): the history starts afresh.
  void SetFile(help::HelpFile file, const QString& path) {
    File = std::move(file);
    Path = path;
    // The file says how it wants to look; the viewer only applies it.
    View->setStyleSheet(FromUtf8("QTextBrowser { background-color: " + File.Style.Page + "; }"));
    View->document()->setDefaultStyleSheet(FromUtf8(help::StyleSheet(File.Style)));
    History.clear();
    Position = 0;
    SearchBox->clear();
    ListAllTopics();
  }

  const QString& FilePath() const { return Path; }

  void ShowTopic(std::size_t index) {
    if (index >= File.Topics.size()) return;
    if (!History.empty() && History[Position] == index) {
      Render();
      return;
    }
    if (!History.empty()) History.resize(Position + 1);
    History.push_back(index);
    Position = History.size() - 1;
    Render();
  }

  void ShowContext(unsigned long context) {
    ShowTopic(File.FindContext(context).value_or(File.Contents()));
  }

  std::function<void()> OnClose;

protected:
  void closeEvent(QCloseEvent* e) override {
    QWidget::closeEvent(e);
    if (OnClose) OnClose();
  }

private:
  QPushButton* MakeButton(const char* text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  }

  void Render() {
    std::size_t index = History[Position];
    View->setHtml(FromUtf8(help::RenderHtml(File, index)));
    const std::string& topic = File.Topics[index].Title;
    setWindowTitle(topic == File.Title ? FromUtf8(topic)
                                       : FromUtf8(File.Title) + " - " + FromUtf8(topic));
    BackButton->setEnabled(Position > 0);
    ForwardButton->setEnabled(Position + 1 < History.size());
    SelectShown();
  }

  int RowOf(std::size_t topic) const {
    for (int row = 0; row < List->count(); ++row)
      if (List->item(row)->data(Qt::UserRole).toULongLong() == topic) return row;
    return -1;
  }

  // The list and the page agree: the list's highlight is on the topic shown, and a topic that
  // a search's results do not hold (reached by a link, Back or Forward) brings the whole list
  // back.
  void SelectShown() {
    if (History.empty()) return;
    const std::size_t index = History[Position];
    int row = RowOf(index);
    if (row < 0 && !ListingAll) {
      ListAllTopics();
      return; // which selects it
    }
    const QSignalBlocker quiet(List); // the page is there already
    if (row >= 0)
      List->setCurrentRow(row);
    else
      List->clearSelection();
  }

  void Step(int delta) {
    if (History.empty()) return;
    if (delta < 0 && Position > 0)
      --Position;
    else if (delta > 0 && Position + 1 < History.size())
      ++Position;
    else
      return;
    Render();
  }

  void FollowLink(const QUrl& url) {
    if (url.scheme() != "topic") return; // the help links only to its own topics
    if (auto t = File.Find(url.path().toStdString())) ShowTopic(*t);
  }

  void OpenItem(QListWidgetItem* item) {
    if (!item) return;
    ShowTopic(static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()));
  }

  void Fill(const std::vector<std::size_t>& topics) {
    const QSignalBlocker quiet(List);
    List->clear();
    for (std::size_t t : topics) {
      auto* item = new QListWidgetItem(FromUtf8(File.Topics[t].Title), List);
      item->setData(Qt::UserRole, static_cast<qulonglong>(t));
    }
  }

  void ListAllTopics() {
    std::vector<std::size_t> all(File.Topics.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    {
      const QSignalBlocker quiet(SearchBox);
      SearchBox->clear();
    }
    Fill(all);
    ListingAll = true;
    ListLabel->setText("Topics");
    SelectShown();
  }

  void RunSearch() {
    QString query = SearchBox->text().trimmed();
    if (query.isEmpty()) {
      ListAllTopics();
      return;
    }
    std::vector<std::size_t> found = help::Search(File, query.toStdString());
    Fill(found);
    ListingAll = false;
    if (found.empty()) {
      ListLabel->setText("No topic found");
      return;
    }
    ListLabel->setText(found.size() == 1 ? QString("1 topic found")
                                         : QString("%1 topics found").arg(found.size()));
    ShowTopic(found.front());
  }

  help::HelpFile File;
  QString Path;
  std::vector<std::size_t> History;
  std::size_t Position = 0;
  bool ListingAll = true; // the list holds every topic, not a search's results
  QPushButton* ContentsButton;
  QPushButton* BackButton;
  QPushButton* ForwardButton;
  QLineEdit* SearchBox;
  QPushButton* SearchButton;
  QLabel* ListLabel;
  QListWidget* List;
  QTextBrowser* View;
};

QPointer<HelpWindow>& Viewer() {
  static QPointer<HelpWindow> viewer;
  return viewer;
}

void CannotOpen(QWidget* owner, const QString& name) {
  QMessageBox::warning(owner, "Help",
                       "Cannot open the help file \"" + name +
                           "\".\n\n"
                           "The file is missing, damaged, or not a help file.");
}

// Beside the owner, narrowed to the room there is on its right or else its left; over the
// screen's right edge when neither side has room for a readable page.
void PlaceBeside(QWidget* viewer, QWidget* owner) {
  if (!owner) return;
  constexpr int Gap = 8, Narrowest = 420;
  QRect o = owner->frameGeometry();
  QScreen* screen = owner->screen();
  QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // The frame's size is known once the window is shown; before that, allow for a thin one.
  QSize frame =
      viewer->isVisible() ? viewer->frameGeometry().size() - viewer->size() : QSize(12, 36);
  int w = viewer->width();
  int h = std::min(viewer->height(), area.height() - frame.height());
  int right = area.right() - o.right() - Gap - frame.width();
  int left = o.left() - Gap - area.left() - frame.width();
  int x;
  if (right >= Narrowest) {
    w = std::min(w, right);
    x = o.right() + Gap;
  } else if (left >= Narrowest) {
    w = std::min(w, left);
    x = o.left() - Gap - w - frame.width();
  } else {
    w = std::min(w, area.width() - frame.width());
    x = area.right() + 1 - w - frame.width();
  }
  int y = std::max(area.top(), std::min(o.top(), area.bottom() + 1 - h - frame.height()));
  viewer->resize(w, h);
  viewer->move(x, y);
}

// A window manager frames a window only after it is shown, and may put the frame around the
// place asked for the window itself, so that its caption lies above the screen. Once the frame
// is known (or after three seconds without one), the whole frame is brought onto the screen.
void KeepFrameOnScreen(QWidget* viewer, int tries = 60) {
  QPointer<QWidget> v(viewer);
  QTimer::singleShot(50, v, [v, tries] {
    if (!v || !v->isVisible()) return;
    QRect f = v->frameGeometry();
    if (f.size() == v->size() && tries > 0) return KeepFrameOnScreen(v, tries - 1);
    QScreen* screen = v->screen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QSize frame = f.size() - v->size();
    if (f.height() > area.height()) v->resize(v->width(), area.height() - frame.height());
    if (f.width() > area.width()) v->resize(area.width() - frame.width(), v->height());
    f = v->frameGeometry();
    int x = std::clamp(f.left(), area.left(), std::max(area.left(), area.right() + 1 - f.width()));
    int y = std::clamp(f.top(), area.top(), std::max(area.top(), area.bottom() + 1 - f.height()));
    if (x != f.left() || y != f.top()) v->move(x, y); // a top-level's move places its frame
  });
}

std::optional<help::HelpFile> LoadValid(const std::string& hostPath) {
  auto file = help::Load(hostPath);
  if (!file || !file->Valid()) return std::nullopt;
  return file;
}

} // namespace

bool WinHelpQt(QWidget* owner, const std::string& hostPath, const std::string& dosName,
               unsigned command, unsigned long data) {
  if (command == HELP_QUIT) {
    // The program is closing: the viewer goes now, not at a later turn of a loop that may
    // never come.
    if (HelpWindow* v = Viewer()) {
      Viewer() = nullptr;
      delete v;
    }
    return true;
  }
  auto file = LoadValid(hostPath);
  if (!file) {
    CannotOpen(owner, FromUtf8(dosName.empty() ? hostPath : dosName));
    return false;
  }
  HelpWindow* v = Viewer();
  bool fresh = !v;
  if (fresh) {
    v = new HelpWindow(std::move(*file), FromUtf8(hostPath));
    Viewer() = v;
    PlaceBeside(v, owner ? owner->window() : nullptr); // as near as it can be told unshown
  } else {
    v->SetFile(std::move(*file), FromUtf8(hostPath));
  }
  if (command == HELP_CONTEXT)
    v->ShowContext(data);
  else
    v->ShowTopic(0); // HELP_CONTENTS and every other showing command
  v->show();
  if (fresh) {
    PlaceBeside(v, owner ? owner->window() : nullptr);
    KeepFrameOnScreen(v);
  }
  v->raise();
  v->activateWindow();
  return true;
}

int RunHelpViewerStandalone(const std::string& hostPath) {
  std::unique_ptr<QApplication> own;
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "dm-help";
    static char* argv[] = {name, nullptr};
    own = std::make_unique<QApplication>(argc, argv);
  }
  // The program group's item names the file as the installer wrote it, a DOS path; a host path
  // works as well.
  std::string path = hostPath;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec))
    if (auto mapped = plat::MapDosPath(hostPath)) path = mapped->string();
  auto file = LoadValid(path);
  if (!file) {
    CannotOpen(nullptr, FromUtf8(hostPath));
    return 1;
  }
  HelpWindow window(std::move(*file), FromUtf8(path));
  QEventLoop loop;
  window.OnClose = [&loop] { loop.quit(); };
  window.ShowTopic(0);
  window.show();
  loop.exec();
  return 0;
}

} // namespace plat::qt
