// Sequence diagrams: lifelines and actors, messages of every sort, combined fragments with their
// operands and references to other interactions.
#include "Notation.h"
#include "Ops.h"

namespace kestrova::notation {
namespace {

// A new fragment starts with one operand, so that it has a place for its first guard.
void firstOperand(Tx& tx, const std::string& fragment) {
  // The parent field ties the operand to its fragment by id, and ord 0 gives it the first place.
  // The insert goes through the caller's Tx.
  tx.insert(TableId::Elements, {{"id", tx.newId()}, {"type", "InteractionOperand"}, {"parent", fragment},
                                {"name", ""}, {"guard", ""}, {"ord", 0}});
}

} // namespace

void addSequenceNotations(Registry& r) {
  Notation n;
  ElementKind lifeline = element("lifeline", "InteractionLifeLine", "생명선", "Lifeline", Figure::Lifeline, 120, 360, "Lifeline");
  ElementKind actor = element("actor", "InteractionActor", "액터", "Actor", Figure::Lifeline, 120, 360, "Actor");
  actor.variant = "actor";
  ElementKind fragment = element("fragment", "CombinedFragment", "결합 조각", "Combined Fragment", Figure::Frame, 320, 160, "");
  fragment.area = true;
  fragment.props = {{"operator", "alt"}};
  // The function is stored here, not called: it needs a transaction and the id of a particular
  // fragment, and neither exists at registration.
  fragment.made = firstOperand;
  fragment.edit = "";
  ElementKind use = element("interaction-use", "InteractionUse", "상호작용 참조", "Interaction Use", Figure::Frame, 260, 60, "Interaction");
  use.area = true;
  use.variant = "ref";
  n.elements = {lifeline, actor, fragment, use};

  const std::vector<std::string> ends = {"InteractionLifeLine", "InteractionActor"};
  // All six connectors store the type Message, so the sort property has to carry the difference
  // between a call, a reply, a creation and the others.
  ConnectorKind call = connector("message", "Message", "메시지", "Message", ends, ends, End::Filled);
  call.props = {{"sort", "synch"}};
  ConnectorKind async = connector("async-message", "Message", "비동기 메시지", "Asynchronous Message", ends, ends, End::Open);
  async.props = {{"sort", "asynch"}};
  ConnectorKind reply = connector("reply-message", "Message", "반환 메시지", "Reply Message", ends, ends, End::Open);
  reply.props = {{"sort", "reply"}, {"reply", true}};
  reply.dashed = true;
  ConnectorKind create = connector("create-message", "Message", "생성 메시지", "Create Message", ends, ends, End::Open);
  create.props = {{"sort", "create"}};
  create.dashed = true;
  // The two bytes are the UTF-8 form of an opening guillemet. The literal is split because a hex
  // escape takes in as many hex digits as follow it: unsplit, \xAB and the c of create would be
  // read as one number too large for a char. The d of destroy needs the same split.
  create.stereotype = "\xC2\xAB" "create" "\xC2\xBB";
  ConnectorKind destroy = connector("destroy-message", "Message", "소멸 메시지", "Destroy Message", ends, ends, End::Filled);
  destroy.props = {{"sort", "delete"}};
  destroy.stereotype = "\xC2\xAB" "destroy" "\xC2\xBB";
  ConnectorKind self = connector("self-message", "Message", "자기 메시지", "Self Message", ends, ends, End::Filled);
  // Type and sort equal those of the plain message, so in the stored properties the two look
  // alike; single marks the difference in the notation.
  self.props = {{"sort", "synch"}};
  self.single = true;
  n.connectors = {call, async, reply, create, destroy, self};
  r["InteractionDiagram"] = n;
}

} // namespace kestrova::notation
