/*
 * Holds the one shared set of records, built on first use.
 */
#include "dialogrecords.h"

namespace platform::pm::controls {

DialogRecords& Records() {
  static DialogRecords records;
  return records;
}

}  // namespace platform::pm::controls
