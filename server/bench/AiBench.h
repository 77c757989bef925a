#pragma once
// The assistant's figures, on a real App inside the bench's own process with sealed requests as
// the client sends them: server.ai_chats_list_ms (median: listing one place's chats of a member
// who has 10,000) and server.ai_first_piece_ms (median over 20 jobs: from the moment the loopback
// provider double lets its first piece go to the moment a poll already waiting over the network
// has it).
#include <filesystem>

void printAiFigures(const std::filesystem::path& data);
