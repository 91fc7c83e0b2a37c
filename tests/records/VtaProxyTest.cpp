/*
 * Tests TVtaRecProxy, which keeps one record image and, once stored, its position in an
 * IVtaRecordStore. TFakeStore keeps records in a map, gives out positions from 1 upward, gives an
 * identity to inserted records that lack one, and can fail its next Insert or Update with a chosen
 * error that LastError then reports. The fixture installs a static program listener that collects
 * the program numbers the proxy announces, and removes it in TearDown so no later test sees it.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/CrcU.h"
#include "records/VtaProxy.h"

namespace {

// A record store in memory whose next write can be made to fail.
class TFakeStore : public IVtaRecordStore {
 public:
  bool Insert(int32_t& position, const TRecImage& image) override {
    // A failed insert leaves position unset and stores nothing.
    if (failNext_ != 0) return Fail();
    position = nextPosition_++;
    records_[position] = image;
    // As the database does: a record without an identity is given one.
    if (image.RecID() == TRecID{}) {
      records_[position].SetRecID({9, static_cast<uint32_t>(position)});
    }
    return true;
  }
  bool GetRecord(int32_t position, TRecImage& image) override {
    const auto found = records_.find(position);
    // An unknown position is reported as false.
    if (found == records_.end()) return false;
    image = found->second;
    return true;
  }
  bool Update(int32_t position, const TRecImage& image) override {
    if (failNext_ != 0) return Fail();
    // at() throws on a position that was never inserted.
    records_.at(position) = image;
    return true;
  }
  bool LoadByRecID(int32_t& position, TRecImage& image, const TRecID& id) override {
    // Linear search in position order; the first record with a matching identity wins.
    for (const auto& [p, stored] : records_) {
      if (stored.RecID() == id) {
        position = p;
        image = stored;
        return true;
      }
    }
    return false;
  }
  int32_t LastError() const override { return lastError_; }
  std::string ErrorText(int32_t error) const override {
    return "engine error " + std::to_string(error);
  }
  void MarkRecord(int32_t position) override { marked_.push_back(position); }

  void FailNextWith(int32_t error) { failNext_ = error; }

  std::map<int32_t, TRecImage> records_;
  std::vector<int32_t> marked_;

 private:
  // Clearing failNext_ makes only one call fail; the next one succeeds.
  bool Fail() {
    lastError_ = failNext_;
    failNext_ = 0;
    return false;
  }
  int32_t nextPosition_ = 1;
  int32_t failNext_ = 0;
  int32_t lastError_ = 0;
};

// Identity {7, serial} differs from the {9, position} the store gives to records without an
// identity.
TRecImage RespondentImage(uint32_t serial, int16_t progNo) {
  TRecImage image;
  image.SetKind(kKindRespondent);
  image.SetRecID({7, serial});
  image.SetProgNo(progNo);
  return image;
}

class RecProxy : public testing::Test {
 protected:
  void SetUp() override {
    // The listener is static and shared by all proxies, so it is installed per test and reset
    // after it.
    TVtaRecProxy::SetProgramListener([this](int16_t progNo) { told_.push_back(progNo); });
  }
  void TearDown() override { TVtaRecProxy::SetProgramListener(nullptr); }

  TFakeStore store_;
  std::vector<int16_t> told_;
};

}  // namespace

TEST_F(RecProxy, FailedInsertKeepsNumberAndTextAndSuccessClearsThem) {
  TVtaRecProxy proxy(store_, RespondentImage(1, 12));
  store_.FailNextWith(10230);
  EXPECT_FALSE(proxy.Insert());
  EXPECT_EQ(proxy.LastError(), 10230);
  EXPECT_EQ(proxy.LastErrorText(), "engine error 10230");
  EXPECT_FALSE(proxy.Position());
  EXPECT_TRUE(store_.marked_.empty());
  EXPECT_TRUE(told_.empty());

  // This insert succeeds because the store failed only once. Success clears both the error number
  // and the text.
  EXPECT_TRUE(proxy.Insert());
  EXPECT_EQ(proxy.LastError(), 0);
  EXPECT_EQ(proxy.LastErrorText(), "");
  ASSERT_TRUE(proxy.Position());
  EXPECT_EQ(store_.records_.at(*proxy.Position()), proxy.Image());
}

TEST_F(RecProxy, InsertedImageIsTheStoredOneWithTheIdentityTheStoreGave) {
  TVtaRecProxy proxy(store_, RespondentImage(0, 12));
  proxy.Image().SetRecID({});
  ASSERT_TRUE(proxy.Insert());
  // The proxy's image now carries the identity the store gave it, so it must have read the stored
  // record back.
  EXPECT_EQ(proxy.Image().RecID(), (TRecID{9, static_cast<uint32_t>(*proxy.Position())}));
  // An update after the insert keeps that identity.
  proxy.Image().SetFirstName("Ann");
  ASSERT_TRUE(proxy.Update());
  EXPECT_EQ(store_.records_.at(*proxy.Position()).RecID(), proxy.Image().RecID());
}

TEST_F(RecProxy, InsertedRespondentIsMarkedAndItsProgramAnnounced) {
  TVtaRecProxy respondent(store_, RespondentImage(1, 12));
  ASSERT_TRUE(respondent.Insert());
  EXPECT_EQ(store_.marked_, std::vector<int32_t>{*respondent.Position()});
  EXPECT_EQ(told_, std::vector<int16_t>{12});

  TRecImage tag = RespondentImage(2, 12);
  tag.SetKind(kKindTag);
  TVtaRecProxy other(store_, tag);
  ASSERT_TRUE(other.Insert());
  // A tag-kind record is neither marked nor announced.
  EXPECT_EQ(store_.marked_.size(), 1u) << "only respondents are marked";
  EXPECT_EQ(told_.size(), 1u);
}

TEST_F(RecProxy, SaveInsertsOnceThenUpdatesInPlace) {
  TVtaRecProxy proxy(store_, RespondentImage(1, 12));
  ASSERT_TRUE(proxy.Save());
  const int32_t position = *proxy.Position();
  proxy.Image().SetFirstName("Ann");
  ASSERT_TRUE(proxy.Save());
  // The second Save updates in place: same position, and still one record.
  EXPECT_EQ(*proxy.Position(), position);
  EXPECT_EQ(store_.records_.size(), 1u);
  EXPECT_EQ(store_.records_.at(position).FirstName(), "Ann");

  store_.FailNextWith(9903);
  EXPECT_FALSE(proxy.Update());
  EXPECT_EQ(proxy.LastError(), 9903);
  EXPECT_EQ(proxy.LastErrorText(), "engine error 9903");
}

TEST_F(RecProxy, UpdateOfARecordNeverStoredIsAProgrammingError) {
  TVtaRecProxy proxy(store_);
  // Update with no stored position throws instead of returning false.
  EXPECT_THROW(proxy.Update(), std::logic_error);
}

TEST_F(RecProxy, ClearForgetsImageAndPosition) {
  TVtaRecProxy proxy(store_, RespondentImage(1, 12));
  ASSERT_TRUE(proxy.Insert());
  proxy.Clear();
  EXPECT_EQ(proxy.Image(), TRecImage());
  EXPECT_FALSE(proxy.Position());
}

TEST_F(RecProxy, SealMakesTheImageValid) {
  TVtaRecProxy proxy(store_, RespondentImage(1, 12));
  // Setting the CRC to 1 breaks the checksum so that Seal has something to repair.
  proxy.Image().SetCRC(1);
  proxy.Seal();
  EXPECT_TRUE(CrcU::VerifyRecord(proxy.Image()));
}

TEST_F(RecProxy, CreateIDLoadsByIdentityOrFailsWithItsMessage) {
  TVtaRecProxy stored(store_, RespondentImage(5, 12));
  ASSERT_TRUE(stored.Insert());
  const TVtaRecProxy loaded = TVtaRecProxy::CreateID(store_, {7, 5});
  EXPECT_EQ(loaded.Image(), stored.Image());
  EXPECT_EQ(loaded.Position(), stored.Position());
  try {
    // An identity not in the store makes CreateID throw EVtaProxyError with a fixed message.
    TVtaRecProxy::CreateID(store_, {7, 6});
    FAIL() << "no record 7/6";
  } catch (const EVtaProxyError& e) {
    EXPECT_STREQ(e.what(), "TVtaRecProxy.CreateID failed");
  }
}
