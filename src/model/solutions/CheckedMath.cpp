/*
 * Raises the checked operations' numbered failures as thrown RunError exceptions.
 */
#include "model/solutions/CheckedMath.h"

namespace kestrava::checked {

void fail(ErrorNumber number) { throw RunError(number); }

void fail(int number) { throw RunError(static_cast<ErrorNumber>(number)); }

}  // namespace kestrava::checked
