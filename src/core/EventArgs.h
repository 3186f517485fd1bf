#pragma once

namespace bd {

class CarData;

/// Common base of every event argument record. An event raised without a record passes null.
struct EventArgs {
  virtual ~EventArgs() = default;
};

/// The car model a purchase or spawn request is about.
struct CarArgs : EventArgs {
  explicit CarArgs(const CarData* carData) : carData(carData) {}
  const CarData* carData;  // a catalogue asset; outlives the record
};

/// One value of type T (the game uses a boolean and a 32-bit integer).
template <class T>
struct TypeArgs : EventArgs {
  explicit TypeArgs(T value) : value(value) {}
  T value;
};

}  // namespace bd
