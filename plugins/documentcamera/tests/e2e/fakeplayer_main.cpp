// A stand-in player program for the tests that cross processes: it writes its arguments beside
// itself ("<program>.args", one per line), serves the player's receiver and ends when told to close.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "fakeplayer.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QFile args(QString::fromLocal8Bit(argv[0]) + ".args");
  if (args.open(QIODevice::WriteOnly)) {
    args.write(QByteArray::number(argc - 1) + "\n");
    for (int i = 1; i < argc; ++i) args.write(QByteArray(argv[i]) + "\n");
    args.close();
  }
  FakePlayer player;
  const Bytes close = wire({1, 3, 0});
  QElapsedTimer running;
  running.start();
  // A forgotten player ends by itself after a minute.
  while (player.countOf(close) == 0 && running.elapsed() < 60000) QThread::msleep(10);
  return 0;
}
