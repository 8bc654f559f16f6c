/*
 * Wraps the MPI calls of the run over MPI_COMM_WORLD, cutting each buffer into pieces whose count
 * fits an int. Both ends derive the pieces from the byte or element count alone, so they must pass
 * equal counts or their calls no longer pair up. The three reductions share one loop, and the
 * one-way transfers are exchanges whose other side is MPI_PROC_NULL.
 */
#include "lda_mpi/rank_comm.h"

#include <mpi.h>

#include <algorithm>
#include <vector>

namespace vardex::ldampi {

namespace {
constexpr size_t kPiece = size_t{1} << 28;  // bytes per message
constexpr int64_t kReducePiece = int64_t{1} << 24;
constexpr int kTransferTag = 7;
}  // namespace

RankComm::RankComm() {
  MPI_Comm_rank(MPI_COMM_WORLD, &m_rank);
  MPI_Comm_size(MPI_COMM_WORLD, &m_size);
}

// Every process must pass the same n, since n decides how many MPI_Allreduce calls are made; n = 0
// makes none.
void RankComm::Reduce(int64_t* data, int64_t n, int op) {
  const MPI_Op mpiOp = op == 0 ? MPI_SUM : op == 1 ? MPI_MIN : MPI_MAX;
  for (int64_t at = 0; at < n; at += kReducePiece) {
    const int count = static_cast<int>(std::min(kReducePiece, n - at));
    MPI_Allreduce(MPI_IN_PLACE, data + at, count, MPI_INT64_T, mpiOp, MPI_COMM_WORLD);
    if (m_size > 1) m_sent += static_cast<int64_t>(count) * 8;
  }
}

void RankComm::Sum(int64_t* data, int64_t n) { Reduce(data, n, 0); }
void RankComm::Min(int64_t* data, int64_t n) { Reduce(data, n, 1); }
void RankComm::Max(int64_t* data, int64_t n) { Reduce(data, n, 2); }

int64_t RankComm::PrefixSum(int64_t value) {
  int64_t before = 0;
  MPI_Exscan(&value, &before, 1, MPI_INT64_T, MPI_SUM, MPI_COMM_WORLD);
  // MPI_Exscan leaves the first process's receive buffer undefined, hence the explicit 0. Values
  // 5, 3, 4 give 0, 5, 8.
  return m_rank == 0 ? 0 : before;
}

void RankComm::Broadcast(void* data, size_t bytes, int root) {
  auto* p = static_cast<char*>(data);
  for (size_t at = 0; at < bytes; at += kPiece) {
    const int count = static_cast<int>(std::min(kPiece, bytes - at));
    MPI_Bcast(p + at, count, MPI_BYTE, root, MPI_COMM_WORLD);
    if (m_rank == root && m_size > 1) m_sent += count;
  }
}

// Nothing blocks before MPI_Waitall, so processes can exchange in a ring without deadlock; both
// buffers must stay untouched until then. All pieces share one tag because MPI matches messages
// between two processes in posting order.
void RankComm::Exchange(int to, const void* sendBuf, size_t sendBytes, int from, void* recvBuf, size_t recvBytes) {
  std::vector<MPI_Request> requests;
  auto* in = static_cast<char*>(recvBuf);
  const auto* out = static_cast<const char*>(sendBuf);
  for (size_t at = 0; at < recvBytes; at += kPiece) {
    requests.emplace_back();
    MPI_Irecv(in + at, static_cast<int>(std::min(kPiece, recvBytes - at)), MPI_BYTE, from, kTransferTag, MPI_COMM_WORLD,
              &requests.back());
  }
  for (size_t at = 0; at < sendBytes; at += kPiece) {
    requests.emplace_back();
    MPI_Isend(out + at, static_cast<int>(std::min(kPiece, sendBytes - at)), MPI_BYTE, to, kTransferTag, MPI_COMM_WORLD,
              &requests.back());
  }
  MPI_Waitall(static_cast<int>(requests.size()), requests.data(), MPI_STATUSES_IGNORE);
  m_sent += static_cast<int64_t>(sendBytes);
}

void RankComm::Send(int to, const void* buf, size_t bytes) { Exchange(to, buf, bytes, MPI_PROC_NULL, nullptr, 0); }

void RankComm::Receive(int from, void* buf, size_t bytes) { Exchange(MPI_PROC_NULL, nullptr, 0, from, buf, bytes); }

void RankComm::Barrier() { MPI_Barrier(MPI_COMM_WORLD); }

}  // namespace vardex::ldampi
