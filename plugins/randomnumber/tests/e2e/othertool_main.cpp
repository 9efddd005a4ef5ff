// Another full-screen drawing tool, as programs outside this system open the screen block: a
// QSharedMemory with the block's key. Commands come one per line on the standard input; each is
// answered with one line.
//   hold N   writes N as the tool that holds the screen (the request word is left alone)
//   ask N    writes N as the tool that asks for the screen
//   clear    gives the screen up: both words 0
//   words    answers "<reserved start> <movement type>"
//   lock     takes the block's lock and keeps it
#include <QSharedMemory>
#include <QString>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::int32_t* words(QSharedMemory& block) { return static_cast<std::int32_t*>(block.data()); }

bool open(QSharedMemory& block) {
  if (block.create(8)) {
    block.lock();
    std::memset(block.data(), 0, 8);
    block.unlock();
    return true;
  }
  return block.error() == QSharedMemory::AlreadyExists && block.attach() && block.size() >= 8;
}

}  // namespace

int main() {
  QSharedMemory block(QStringLiteral("drawtoolsharedmemory"));
  if (!open(block)) {
    std::cout << "failed " << block.errorString().toStdString() << std::endl;
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream command(line);
    std::string verb;
    int value = 0;
    command >> verb >> value;
    if (verb == "lock") {
      std::cout << (block.lock() ? "ok" : "failed") << std::endl;
      continue;
    }
    block.lock();
    std::ostringstream answer;
    answer << "ok";
    if (verb == "hold") {
      words(block)[1] = value;
    } else if (verb == "ask") {
      words(block)[0] = value;
    } else if (verb == "clear") {
      words(block)[0] = words(block)[1] = 0;
    } else if (verb == "words") {
      answer.str("");
      answer << words(block)[0] << ' ' << words(block)[1];
    }
    block.unlock();
    std::cout << answer.str() << std::endl;
  }
  return 0;
}
