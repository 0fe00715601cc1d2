// A second process for the instance-lock tests: takes the lock at the path it is given,
// says whether it got it, and then holds it until it is killed or its input closes.
#include <QCoreApplication>
#include <QString>
#include <cstdio>

#include "platform/qt/qt_instance_lock.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  koropon::QtInstanceLock lock(QString::fromLocal8Bit(argv[1]));
  std::puts(lock.Acquire() ? "locked" : "refused");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
