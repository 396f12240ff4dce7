// Stream files are untrusted input: damaged, cut or hostile files give a status,
// never a crash or a read past the data (the sanitizer builds check the latter).
#include <dirent.h>

#include <functional>

#include "TzaSimTestSupport.h"

using namespace tzasim_test;

namespace {

// Bitwise CRC-32 with the reflected polynomial 0xEDB88320, all ones at the start and an inversion
// at the end. Empty input gives 0. Having it here lets the tests give edited records a matching
// checksum.
uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

// Reads little-endian, so the bytes 02 00 00 00 give 2. Each byte is widened before the shift,
// because a byte of 0x80 or more shifted by 24 as a signed int would not fit. The caller must make
// sure that four bytes exist at the offset.
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where the records of a well-formed file sit: offsets of their headers.
std::vector<size_t> records(const std::vector<uint8_t>& file) {
  std::vector<size_t> at;
  // A 16-byte file header comes first. Each record then has a 12-byte header, with type at 0,
  // payload length at 4 and CRC at 8, followed by the payload. A record with 2 payload bytes thus
  // moves the offset on by 14.
  for (size_t off = 16; off + 12 <= file.size(); off += 12 + get32(file, off + 4)) at.push_back(off);
  return at;
}

// Recomputes the CRC of the record at `off` after its payload was edited.
void reseal(std::vector<uint8_t>& file, size_t off) {
  // The checksum covers the payload alone, so changing a record's type needs no reseal. The length
  // must already be right, since it is read from the header here.
  put32(file, off + 8, crc32(file.data() + off + 12, get32(file, off + 4)));
}

}  // namespace

class TzaSimStreamFile : public ::testing::Test {
 protected:
  void SetUp() override {
    configure("bus=usb,type=0x0101,unpaced=1,mode=2");  // 8 x 8, Z and amplitude
    {
      // The camera is closed at the end of this scope, before the file is read back.
      Handle cam = openCamera();
      record(cam, good_, 2);
    }
    bytes_ = readFile(good_);
    ASSERT_GT(bytes_.size(), 100u);
    // The tests index these offsets: 0 is the device record, 1 and 2 are the frames, 3 is the end
    // record.
    recs_ = records(bytes_);
    ASSERT_EQ(recs_.size(), 4u) << "device, 2 frames, end";
  }
  TZA_Status openStatus(const std::vector<uint8_t>& bytes) {
    writeFile(bad_, bytes);
    TZA_Config c = fileConfig(bad_);
    TZA_Handle h = nullptr;
    TZA_Status s = TZAopen(&c, &h);
    // Some edits are expected to open, so a handle may exist and must be closed before the next
    // call rewrites the file.
    if (h) TZAclose(&h);
    return s;
  }
  // Opens the edited file and fetches its two frames.
  std::vector<TZA_Status> playStatuses(const std::vector<uint8_t>& bytes) {
    writeFile(bad_, bytes);
    Handle h = openFile(bad_);
    std::vector<TZA_Status> out;
    for (int i = 0; i < 2; ++i) {
      Frame f;
      out.push_back(fetch(h, f));
    }
    return out;
  }
  // Must stay ahead of the two paths: members are initialised in declaration order, and their
  // initialisers call dir_.file().
  TempDir dir_;
  std::string good_ = dir_.file("good.vlkstream"), bad_ = dir_.file("bad.vlkstream");
  std::vector<uint8_t> bytes_;
  std::vector<size_t> recs_;
};

// Tries each proper prefix, from the empty file to one byte short. This includes cuts exactly
// between records, where what remains is well formed and just the end record is missing.
TEST_F(TzaSimStreamFile, EveryCutOffFileIsRefused) {
  for (size_t length = 0; length < bytes_.size(); ++length) {
    std::vector<uint8_t> cut(bytes_.begin(), bytes_.begin() + static_cast<long>(length));
    ASSERT_EQ(openStatus(cut), TZA_StatusCorruptData) << "cut at " << length;
  }
  EXPECT_EQ(openStatus(bytes_), TZA_StatusOk);
}

// Edits followed by reseal() have a valid checksum, so the refusal must come from a check on the
// content. The end record's count, for instance, is changed from 2 to 3 and sealed again. Edits to
// a payload without a reseal test the checksum itself.
TEST_F(TzaSimStreamFile, DamagedStructureIsRefusedAtOpen) {
  const size_t device = recs_[0], frame = recs_[1], end = recs_[3];
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
    TZA_Status expected;
  };
  const Case cases[] = {
      {"not a stream file", [](auto& b) { b[0] = 'X'; }, TZA_StatusCorruptData},
      {"a later major version", [](auto& b) { b[8] = 2; }, TZA_StatusNotImplemented},
      {"device record damaged", [&](auto& b) { b[device + 12] ^= 0x40; }, TZA_StatusCorruptData},
      {"first record not the device", [&](auto& b) { put32(b, device, 2); }, TZA_StatusCorruptData},
      {"frame longer than the file", [&](auto& b) { put32(b, frame + 4, 0xFFFFFFF0u); }, TZA_StatusCorruptData},
      {"frame too short for its fields",
       [&](auto& b) {
         // Cut to 3 bytes and resealed, so that only the size check can refuse it.
         const size_t length = get32(b, frame + 4);
         // Uses the old length, which is why it was read before the header is overwritten below.
         // The frame's own offset stays valid because the bytes removed lie behind it.
         b.erase(b.begin() + static_cast<long>(frame + 12 + 3), b.begin() + static_cast<long>(frame + 12 + length));
         put32(b, frame + 4, 3), reseal(b, frame);
       },
       TZA_StatusCorruptData},
      {"end record counts other frames", [&](auto& b) { put32(b, end + 12, 3), reseal(b, end); },
       TZA_StatusCorruptData},
      {"end record damaged", [&](auto& b) { b[end + 12] ^= 1; }, TZA_StatusCorruptData},
      {"bytes after the end record", [](auto& b) { b.push_back(0); }, TZA_StatusCorruptData},
      {"a second device record", [&](auto& b) { put32(b, recs_[2], 1); }, TZA_StatusCorruptData},
      {"selection count above 8", [&](auto& b) { put32(b, device + 12 + 40, 9), reseal(b, device); },
       TZA_StatusCorruptData},
      {"frame rate not a number", [&](auto& b) { put32(b, device + 12 + 24, 0x7FC00000u), reseal(b, device); },
       TZA_StatusCorruptData},
      {"a frame turned into an unknown record: the end record no longer matches",
       [&](auto& b) { put32(b, recs_[2], 0x77); }, TZA_StatusCorruptData},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> b = bytes_;
    k.edit(b);
    EXPECT_EQ(openStatus(b), k.expected) << k.what;
  }
}

TEST_F(TzaSimStreamFile, UnknownRecordsOfALaterVersionAreSkipped) {
  std::vector<uint8_t> b = bytes_;
  // Insert an unknown record before the end record.
  const std::vector<uint8_t> extra = {0x77, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD};
  // The end record is left as it was and still counts 2 frames, so a skipped record must not be
  // included in that count.
  b.insert(b.begin() + static_cast<long>(recs_[3]), extra.begin(), extra.end());
  // After the insertion this offset belongs to the new record, whose checksum field was still
  // zero. The end record has moved on by 14 bytes.
  reseal(b, recs_[3]);
  EXPECT_EQ(playStatuses(b), (std::vector<TZA_Status>{TZA_StatusOk, TZA_StatusOk}));
}

// Opening must succeed for these files, as damage inside a frame's payload is reported when that
// frame is fetched. The first fetch fails and the second must deliver the intact frame, so
// playback moves past the bad one.
TEST_F(TzaSimStreamFile, DamagedFramesFailWhenPlayedAndPlaybackGoesOn) {
  const size_t frame = recs_[1], payload = frame + 12;
  // The fixed fields take 4 + 8 + 4 + 2 = 18 bytes. The channel count therefore sits at payload +
  // 16, low byte first. Setting its high byte to 1 turns 2 channels into 258, which would look
  // like 2 again if cut to eight bits.
  const size_t firstChannel = payload + 18;  // counter, timestamp, mode, channel count
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
  };
  const Case cases[] = {
      {"payload damaged", [&](auto& b) { b[payload + 30] ^= 0x01; }},
      {"more channels than fit", [&](auto& b) { b[payload + 16] = 200, reseal(b, frame); }},
      {"channel count above 255", [&](auto& b) { b[payload + 17] = 1, reseal(b, frame); }},
      {"channel data longer than the record",
       [&](auto& b) { put32(b, firstChannel + 37, 0x7FFFFFFFu), reseal(b, frame); }},
      {"channel data shorter, bytes left over", [&](auto& b) { put32(b, firstChannel + 37, 2), reseal(b, frame); }},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> b = bytes_;
    k.edit(b);
    EXPECT_EQ(playStatuses(b), (std::vector<TZA_Status>{TZA_StatusCorruptData, TZA_StatusOk})) << k.what;
  }
  // A failed fetch must not leave a partly built frame behind.
  EXPECT_EQ(live().frames, 0u);
}

TEST_F(TzaSimStreamFile, FuzzSeedsAreValidStreamFiles) {
  // The seed directory is found relative to this source file's path as the compiler saw it, so
  // that path must still be valid when the test runs.
  std::string dir = __FILE__;
  dir = dir.substr(0, dir.rfind('/')) + "/../../fuzz/tza_stream/corpus";
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr) << dir;
  int seeds = 0;
  while (dirent* e = readdir(d)) {
    // Skips the entries for the directory itself and its parent, along with hidden files.
    if (e->d_name[0] == '.') continue;
    const std::string path = dir + "/" + e->d_name;
    TZA_Config c = fileConfig(path);
    Handle h;
    EXPECT_EQ(TZAopen(&c, h.out()), TZA_StatusOk) << path;
    ++seeds;
  }
  closedir(d);
  // An empty directory would otherwise pass without a single file being checked.
  EXPECT_GT(seeds, 0);
}
