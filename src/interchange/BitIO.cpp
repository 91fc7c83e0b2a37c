/*
 * Turns a bit-reader overrun into an ECompressError of kind Truncated.
 */
#include "interchange/BitIO.h"

#include "interchange/CompressError.h"

namespace Compress {

void TBitReader::CheckNotOverrun() const {
  if (Overrun()) throw ECompressError(TCompressFault::Truncated, kMsgTruncated);
}

}  // namespace Compress
