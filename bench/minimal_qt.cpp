// The yardstick for the game's start-up and memory: the least a Qt widgets program does to show
// a 632 x 434 window. It marks its first finished paint in DICEMERE_TRACE_FILE with the line
// format of the platform's trace, then quits (or, with DICEMERE_BENCH_STAY set, stays up idle,
// the yardstick of the idle rows).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double Ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

class Board : public QWidget {
public:
  Board() : Pixels(632, 434, QImage::Format_RGB32) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    Pixels.fill(0xFF204030u);
    resize(Pixels.size());
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, Pixels);
    if (Painted) return;
    Painted = true;
    if (const char* path = std::getenv("DICEMERE_TRACE_FILE"); path && *path) {
      if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%.3f %.3f %.3f shown\n", Ms(CLOCK_MONOTONIC), Ms(CLOCK_PROCESS_CPUTIME_ID),
                     Ms(CLOCK_THREAD_CPUTIME_ID));
        std::fclose(f);
      }
    }
    if (const char* stay = std::getenv("DICEMERE_BENCH_STAY"); !stay || !*stay)
      QTimer::singleShot(0, qApp, &QApplication::quit);
  }

private:
  QImage Pixels;
  bool Painted = false;
};

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Board board;
  board.move(0, 0);
  board.show();
  return app.exec();
}
