#include "storage/Errors.h"

const char* ErrorClassName(TErrorKind kind) {
  switch (kind) {
    case TErrorKind::InOut: return "EInOutError";
    case TErrorKind::FileCreate: return "EFCreateError";
    case TErrorKind::FileOpen: return "EFOpenError";
    case TErrorKind::StringList: return "EStringListError";
    case TErrorKind::ZeroDivide: return "EZeroDivide";
    case TErrorKind::Foreign: break;
  }
  return "Exception";
}
