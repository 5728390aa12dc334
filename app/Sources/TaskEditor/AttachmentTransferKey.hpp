/*
 * Names the dependency through which the app obtains one attachment transfer, held by shared
 * pointer.
 */
#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class AttachmentTransfer;

struct AttachmentTransferKey {
  using Value = std::shared_ptr<AttachmentTransfer>;
  static constexpr std::string_view name = "attachmentTransfer";
  static Value liveValue();
};

}  // namespace Vorna
