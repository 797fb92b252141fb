// The desktop help viewer: contents beside the game's window, links, Back and Forward, search,
// HELP_QUIT, the error box for a file it cannot read, and a picture of it to look at.
#include "platform/backends/qt/help_viewer.h"
#include "platform/files/dosfile.h"
#include "platform/help/winhelp.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <set>
#include <string>

namespace {

// Built at compile time from DM_SOURCE_DIR, so the tests read the help text in the source tree
// whatever directory they are started from.
const std::string HelpPath = std::string(DM_SOURCE_DIR) + "/resources/help/dm_help.txt";

// Asks Qt afresh on each call and counts only windows that are showing. A viewer that is closed
// but not yet deleted therefore counts as gone.
QList<QWidget*> Viewers() {
  QList<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "DicemereHelp" && w->isVisible()) out.push_back(w);
  return out;
}

// Finds a child at any depth by its type and object name together. A miss is recorded as a failure
// but does not stop the test, and the caller gets null.
template <typename T> T* Part(QWidget* viewer, const char* name) {
  T* p = viewer->findChild<T*>(name);
  EXPECT_NE(p, nullptr) << name;
  return p;
}

// Answers the next modal box with OK, keeping its caption and text in LastBox().
QString& LastBox() {
  static QString seen;
  return seen;
}
// Call this before the code that opens the box: that call does not return until the box is closed,
// and the timer fires inside the box's own event loop. The timer keeps looking every 10 ms until
// it meets a box, so arm it only where one is due.
void AnswerNextBox() {
  // Text left from an earlier box must not satisfy the next check.
  LastBox().clear();
  auto* t = new QTimer;
  t->setInterval(10);
  QObject::connect(t, &QTimer::timeout, [t] {
    // With no modal widget, or one that is not a message box, the cast gives null and the next
    // tick looks again.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Caption and text are joined by a bar so that one startsWith can check both, as in
      // "Help|Cannot open the help file".
      LastBox() = box->windowTitle() + "|" + box->text();
      box->accept();
      t->stop();
      // The timer is still emitting the signal that runs this lambda, so it is deleted later from
      // the event loop rather than here.
      t->deleteLater();
    }
  });
  t->start();
}

void SaveShot(QWidget* w, const char* name) {
  QDir().mkpath(QString(DM_BINARY_DIR) + "/help-shots");
  QImage img = w->grab().toImage();
  img.save(QString(DM_BINARY_DIR) + "/help-shots/" + name);
  // Not a blank window: the page has text and the dice of the examples.
  std::set<QRgb> colours;
  // Every third pixel in both directions, about one in nine, is enough to tell a drawn page from
  // an empty one.
  for (int y = 0; y < img.height(); y += 3)
    for (int x = 0; x < img.width(); x += 3) colours.insert(img.pixel(x, y));
  EXPECT_GT(colours.size(), 20u) << name;
}

class HelpViewer : public ::testing::Test {
protected:
  void SetUp() override {
    Owner.setGeometry(0, 0, 640, 480);
    Owner.show();
  }
  // Closes whatever viewer the test left open, so the next test starts with none. It also runs
  // after tests that have already closed theirs, or never opened one.
  void TearDown() override { plat::qt::WinHelpQt(&Owner, "", "dm.hlp", HELP_QUIT, 2); }
  QWidget Owner;
};

} // namespace

TEST_F(HelpViewer, ContentsOpenBesideTheGameAndLinksLeadOnAndBack) {
  // An assertion rather than an expectation, because the lines below index the first viewer.
  ASSERT_TRUE(plat::qt::WinHelpQt(&Owner, HelpPath, "dm.hlp", HELP_CONTENTS, 3));
  ASSERT_EQ(Viewers().size(), 1);
  QWidget* v = Viewers()[0];
  // Where the screen has no room beside the game's 640 pixels, the viewer keeps to the screen.
  QRect area = Owner.screen()->availableGeometry();
  EXPECT_TRUE(area.contains(v->frameGeometry()))
      << v->frameGeometry().x() << "," << v->frameGeometry().y() << " "
      << v->frameGeometry().width() << "x" << v->frameGeometry().height() << " in " << area.width()
      << "x" << area.height();
  EXPECT_EQ(v->windowTitle(), "Dicemere Help");
  auto* view = Part<QTextBrowser>(v, "HelpView");
  auto* back = Part<QPushButton>(v, "HelpBack");
  auto* forward = Part<QPushButton>(v, "HelpForward");
  EXPECT_TRUE(view->toPlainText().contains("Welcome to Dicemere"));
  EXPECT_FALSE(back->isEnabled());
  SaveShot(v, "contents.png");

  // The signal is emitted directly, so the test needs no knowledge of where the link lies on the
  // page.
  emit view->anchorClicked(QUrl("topic:full-house"));
  EXPECT_EQ(v->windowTitle(), "Dicemere Help - Full House");
  EXPECT_TRUE(view->toPlainText().contains("Full House: 19 points"));
  SaveShot(v, "full-house.png");
  emit view->anchorClicked(QUrl("topic:no-such-topic")); // stays where it is
  emit view->anchorClicked(QUrl("https://example.invalid/"));
  EXPECT_EQ(v->windowTitle(), "Dicemere Help - Full House");

  // One step back reaches the contents, which shows that the two refused links above left no entry
  // in the history.
  back->click();
  EXPECT_TRUE(view->toPlainText().contains("Welcome to Dicemere"));
  EXPECT_TRUE(forward->isEnabled());
  forward->click();
  EXPECT_EQ(v->windowTitle(), "Dicemere Help - Full House");
  EXPECT_FALSE(forward->isEnabled());
  Part<QPushButton>(v, "HelpContents")->click();
  EXPECT_TRUE(view->toPlainText().contains("Welcome to Dicemere"));

  // Asking again raises the same window on the contents; the context number opens its topic.
  emit view->anchorClicked(QUrl("topic:yacht"));
  ASSERT_TRUE(plat::qt::WinHelpQt(&Owner, HelpPath, "dm.hlp", HELP_CONTENTS, 3));
  EXPECT_EQ(Viewers().size(), 1);
  EXPECT_TRUE(view->toPlainText().contains("Welcome to Dicemere"));
  // Opening the contents through WinHelpQt starts the history anew: Back is off although several
  // pages were visited before.
  EXPECT_FALSE(back->isEnabled());
  ASSERT_TRUE(plat::qt::WinHelpQt(&Owner, HelpPath, "dm.hlp", HELP_CONTEXT, 4));
  EXPECT_EQ(v->windowTitle(), "Dicemere Help - How a turn goes");
}

TEST_F(HelpViewer, OpensBesideItsOwnerWhereThereIsRoom) {
  Owner.setGeometry(0, 0, 300, 300);
  ASSERT_TRUE(plat::qt::WinHelpQt(&Owner, HelpPath, "dm.hlp", HELP_CONTENTS, 3));
  ASSERT_EQ(Viewers().size(), 1);
  QWidget* v = Viewers()[0];
  // QRect::right() is the last column inside the rectangle. An owner 300 wide at 0, without
  // borders, ends at column 299, so the viewer must start at 300 or beyond.
  EXPECT_GT(v->frameGeometry().left(), Owner.frameGeometry().right());
  EXPECT_TRUE(Owner.screen()->availableGeometry().contains(v->frameGeometry()));
}

TEST_F(HelpViewer, SearchListsTheTopicsHoldingTheWords) {
  ASSERT_TRUE(plat::qt::WinHelpQt(&Owner, HelpPath, "dm.hlp", HELP_CONTENTS, 3));
  QWidget* v = Viewers()[0];
  auto* box = Part<QLineEdit>(v, "HelpSearch");
  auto* list = Part<QListWidget>(v, "HelpResults");
  auto* label = Part<QLabel>(v, "HelpListLabel");
  // The unfiltered count, against which the filtered and restored lists are measured.
  int all = list->count();
  EXPECT_GT(all, 15);

  box->setText("wrong category");
  Part<QPushButton>(v, "HelpSearchButton")->click();
  ASSERT_GE(list->count(), 1);
  EXPECT_LT(list->count(), all);
  EXPECT_EQ(list->item(0)->text(), "Taking back a move: the Oops! menu");
  // The search itself opens its first result; nothing in the list has been clicked yet.
  EXPECT_TRUE(Part<QTextBrowser>(v, "HelpView")->toPlainText().contains("Give me back my dice!"));
  SaveShot(v, "search.png");

  // A result opens its topic; a search for nothing known says so.
  if (list->count() > 1) {
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(v->windowTitle(), "Dicemere Help - " + list->item(1)->text());
  }
  box->setText("xyzzy");
  emit box->returnPressed();
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(label->text(), "No topic found");
  // Emptying the box is enough to bring every topic back, with no button or Return.
  box->clear();
  EXPECT_EQ(list->count(), all);
}

// Whatever moved last (the list's highlight by the arrow keys, a search, Contents, a link, Back),
// the list's highlight is on the topic the page shows.
TEST_F(HelpViewer, TheListAndThePageAlwaysAgree) {
  ASSERT_TRUE(plat::qt::WinHelpQt(&Owner, HelpPath, "dm.hlp", HELP_CONTENTS, 3));
  QWidget* v = Viewers()[0];
  auto* list = Part<QListWidget>(v, "HelpResults");
  auto* label = Part<QLabel>(v, "HelpListLabel");
  auto* box = Part<QLineEdit>(v, "HelpSearch");
  const int all = list->count();
  // The assertion inside leaves only this lambda, not the test. The title may equal the item's
  // text alone, since the contents page has no suffix after "Dicemere Help".
  auto agree = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_NE(list->currentItem(), nullptr);
    // Qt keeps the current item and the selection apart, so both are checked.
    EXPECT_TRUE(list->currentItem()->isSelected());
    const QString title = v->windowTitle();
    EXPECT_TRUE(title == list->currentItem()->text() ||
                title == "Dicemere Help - " + list->currentItem()->text())
        << title.toStdString() << " | " << list->currentItem()->text().toStdString();
  };
  agree("opened");
  // From row 0 the keys lead to rows 1, 2 and back to 1, which is the row expected after the loop.
  for (int k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    agree(k == Qt::Key_Down ? "down" : "up");
  }
  EXPECT_EQ(list->currentRow(), 1);

  box->setText("wrong category");
  emit box->returnPressed();
  ASSERT_LT(list->count(), all);
  agree("searched");
  Part<QPushButton>(v, "HelpContents")->click();
  EXPECT_EQ(label->text(), "Topics");
  EXPECT_EQ(list->count(), all);
  EXPECT_TRUE(box->text().isEmpty());
  EXPECT_EQ(list->currentRow(), 0);
  agree("contents after a search");

  // A link from a result to a topic the results do not hold brings the whole list back, and
  // so does Back to one.
  box->setText("wrong category");
  emit box->returnPressed();
  emit Part<QTextBrowser>(v, "HelpView")->anchorClicked(QUrl("topic:full-house"));
  EXPECT_EQ(list->count(), all);
  agree("a link from a result");
  box->setText("wrong category");
  emit box->returnPressed();
  // The page before this search was Full House, which the results do not hold, so the highlight
  // can only agree if the whole list returns.
  Part<QPushButton>(v, "HelpBack")->click();
  agree("back from a result");
}

TEST_F(HelpViewer, QuitClosesTheViewer) {
  ASSERT_TRUE(plat::qt::WinHelpQt(&Owner, HelpPath, "dm.hlp", HELP_CONTENTS, 3));
  EXPECT_EQ(Viewers().size(), 1);
  EXPECT_TRUE(plat::qt::WinHelpQt(&Owner, "", "dm.hlp", HELP_QUIT, 2));
  EXPECT_EQ(Viewers().size(), 0);
  EXPECT_TRUE(plat::qt::WinHelpQt(&Owner, "", "dm.hlp", HELP_QUIT, 2)); // nothing open: fine
}

TEST_F(HelpViewer, AFileItCannotReadGivesItsBoxAndFalse) {
  AnswerNextBox();
  EXPECT_FALSE(plat::qt::WinHelpQt(&Owner, "/nonexistent/dm.hlp", "dm.hlp", HELP_CONTENTS, 3));
  EXPECT_TRUE(LastBox().startsWith("Help|Cannot open the help file \"dm.hlp\""))
      << LastBox().toStdString();
  EXPECT_EQ(Viewers().size(), 0);
}

TEST(HelpViewerStandalone, RunsUntilClosedOrFailsWithABox) {
  AnswerNextBox();
  EXPECT_EQ(plat::qt::RunHelpViewerStandalone("/nonexistent/dm.hlp"), 1);
  EXPECT_TRUE(LastBox().startsWith("Help|Cannot open the help file")) << LastBox().toStdString();

  // Queued beforehand because the call below blocks in its event loop until the viewer is closed;
  // the timer fires within that loop.
  QTimer::singleShot(50, [] {
    auto v = Viewers();
    ASSERT_EQ(v.size(), 1);
    EXPECT_TRUE(v[0]->findChild<QTextBrowser*>("HelpView")->toPlainText().contains("Welcome"));
    v[0]->close();
  });
  EXPECT_EQ(plat::qt::RunHelpViewerStandalone(HelpPath), 0);
  EXPECT_EQ(Viewers().size(), 0);
}

TEST(HelpViewerStandalone, TakesTheDosPathThatTheProgramGroupNames) {
  // The group's Help item names the file as the installer wrote it.
  auto drive =
      std::filesystem::temp_directory_path() / ("help-drive-" + std::to_string(::getpid()));
  // The process number in the directory name keeps test runs going on at the same time apart.
  std::filesystem::create_directories(drive / "dicemr");
  std::filesystem::copy_file(HelpPath, drive / "dicemr" / "dm.hlp",
                             std::filesystem::copy_options::overwrite_existing);
  plat::SetDriveCRoot(drive);
  QTimer::singleShot(50, [] {
    auto v = Viewers();
    ASSERT_EQ(v.size(), 1);
    v[0]->close();
  });
  EXPECT_EQ(plat::qt::RunHelpViewerStandalone("C:\\dicemr\\dm.hlp"), 0);
  AnswerNextBox();
  EXPECT_EQ(plat::qt::RunHelpViewerStandalone("C:\\elsewhere\\dm.hlp"), 1);
  std::filesystem::remove_all(drive);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Qt chooses its platform plugin when QApplication is constructed, so this has to come first. A
  // value already in the environment is kept, which lets the tests run on a real desktop.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
