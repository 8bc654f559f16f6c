// The processes of an MPI run as vardex-lda-mpi uses them: collective sums,
// minima and maxima of 64-bit integers, and byte transfers of any size
// (MPI counts are int, so large buffers go in pieces). Counts the bytes this
// process sends. Only the thread that initialised MPI calls it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vardex::ldampi {

class RankComm {
public:
  RankComm();
  int Rank() const { return m_rank; }
  int Size() const { return m_size; }

  // In place, over all processes.
  void Sum(int64_t* data, int64_t n);
  void Min(int64_t* data, int64_t n);
  void Max(int64_t* data, int64_t n);
  // The sum over the processes before this one (0 on the first).
  int64_t PrefixSum(int64_t value);
  void Broadcast(void* data, size_t bytes, int root);

  // Sends `sendBytes` to process `to` while receiving `recvBytes` from
  // `from` (either may be 0).
  void Exchange(int to, const void* sendBuf, size_t sendBytes, int from, void* recvBuf, size_t recvBytes);
  void Send(int to, const void* buf, size_t bytes);
  void Receive(int from, void* buf, size_t bytes);

  // Bytes this process has sent (transfers and its share of the collectives).
  int64_t BytesSent() const { return m_sent; }
  void Barrier();

private:
  void Reduce(int64_t* data, int64_t n, int op);
  int m_rank = 0, m_size = 1;
  int64_t m_sent = 0;
};

}  // namespace vardex::ldampi
