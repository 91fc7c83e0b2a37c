/*
 * Moves one record image between the caller and an IVtaRecordStore. Every insert or update passes
 * its result through Finish, which either clears the error or copies the store's error number and
 * text. Save picks Update or Insert by whether a position is known. One program listener, a
 * function-local static shared by all proxies, hears the program of each respondent inserted.
 */
#include "records/VtaProxy.h"

#include <utility>

#include "records/CrcU.h"

namespace {

TVtaRecProxy::TProgramListener& ProgramListener() {
  // Constructed on first use and shared by every proxy, so setting it affects all of them.
  static TVtaRecProxy::TProgramListener listener;
  return listener;
}

}  // namespace

void TVtaRecProxy::SetProgramListener(TProgramListener listener) {
  ProgramListener() = std::move(listener);
}

TVtaRecProxy TVtaRecProxy::CreateID(IVtaRecordStore& store, const TRecID& id) {
  TVtaRecProxy proxy(store);
  int32_t position = 0;
  if (!store.LoadByRecID(position, proxy.image_, id)) {
    throw EVtaProxyError("TVtaRecProxy.CreateID failed");
  }
  // The position is kept only after a successful load.
  proxy.position_ = position;
  return proxy;
}

bool TVtaRecProxy::Finish(bool ok) {
  if (ok) {
    lastError_ = 0;
    lastErrorText_.clear();
  } else {
    lastError_ = store_->LastError();
    lastErrorText_ = store_->ErrorText(lastError_);
  }
  return ok;
}

bool TVtaRecProxy::Insert() {
  int32_t position = 0;
  if (!Finish(store_->Insert(position, image_))) return false;
  position_ = position;
  // The store gives a new record its identity (and may stamp it): the image
  // held here is the one stored, so printing or updating it names the record.
  TRecImage stored;
  // If the re-read fails, the image keeps what was sent, and the insert still counts as a success.
  if (store_->GetRecord(position, stored)) image_ = stored;
  if (image_.Kind() == kKindRespondent) {
    // Marking and notifying follow the re-read, so they use the stored image's kind and program.
    store_->MarkRecord(position);
    if (const TProgramListener& listener = ProgramListener()) listener(image_.ProgNo());
  }
  return true;
}

bool TVtaRecProxy::Update() {
  if (!position_) throw std::logic_error("TVtaRecProxy.Update: the record is not stored yet");
  return Finish(store_->Update(*position_, image_));
}

bool TVtaRecProxy::Save() {
  return position_ ? Update() : Insert();
}

void TVtaRecProxy::Clear() {
  image_.Clear();
  position_.reset();
}

void TVtaRecProxy::Seal() {
  CrcU::SealRecord(image_);
}
