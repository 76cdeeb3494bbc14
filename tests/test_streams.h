// Temporary streams for tests that drive the reader and the writer.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

struct FileCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A stream positioned at the start of `text`.
inline FilePtr streamOf(const std::string& text) {
  FilePtr stream(std::tmpfile());
  if (stream) {
    std::fwrite(text.data(), 1, text.size(), stream.get());
    std::rewind(stream.get());
  }
  return stream;
}

// An empty stream to write into, and what was written to it.
inline FilePtr emptyStream() { return FilePtr(std::tmpfile()); }

inline std::string contentsOf(std::FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, stream)) > 0) {
    text.append(block, got);
  }
  return text;
}

// The whole of the file at `path`, such as one of the fuzz corpus.
inline std::string contentsOfFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
