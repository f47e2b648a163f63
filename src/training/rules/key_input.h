#pragma once
// A key of the boxes as the session rules see it: where its switch is read, its colour
// (also the memory of the let-go rule), and the levels the card last read.
#include <cstdint>
#include <cstring>

// The colour of a key shape; it is also the memory of the let-go rule.
enum class KeyColour { yellow, red, blue };

// One operant key: the port and line its switch is read from, a second (effector) pair
// stored with it, and what the last session tick made of it.
struct KeyInput {
  int port = 0;
  int line = 0;
  int effectorPort = 0;
  int effectorLine = 0;
  bool pecked = false;
  KeyColour colour = KeyColour::yellow;
};

// The level bytes of the card's three ports as the last reads left them, one byte per
// line: 0 is a pressed key (the switch pulls its line low), anything else released.
// Every line starts released, and a port whose read fails (no card, no library) or is
// not made (the card switched off) reads released: a key nobody pressed gives no peck.
struct PortLevels {
  static constexpr int kPorts = 3;
  static constexpr int kBytesPerPort = 100;  // the buffer of one read
  static constexpr std::uint8_t kReleased = 1;

  std::uint8_t bytes[kPorts][kBytesPerPort];

  PortLevels() { releaseAll(); }
  void releaseAll() { std::memset(bytes, kReleased, sizeof bytes); }
  void release(int port) { std::memset(bytes[port], kReleased, sizeof bytes[port]); }
  std::uint8_t* operator[](int port) { return bytes[port]; }
  const std::uint8_t* operator[](int port) const { return bytes[port]; }
};
