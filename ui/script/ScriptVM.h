// ScriptVM: the ActionScript 3 virtual machine of one movie. It holds the operand, register and
// scope stacks, the call-frame store, the pending-exception state, the movie's string manager and
// cycle collector, the namespace pool and the VM's namespaces, the classes it builds itself, the
// system and default application domains, the global object with the registry of native classes,
// and the list of loaded bytecode files; it finds classes by name, tests and coerces types,
// constructs objects and gives the value services the interpreter and the native classes share.
// Teardown releases all of it and runs a full collection, so nothing of the movie's scripts
// outlives the VM.
//
// Choices the rest of the VM relies on:
// - A value is four words: flag, weak pointer, primary and secondary payload.
// - ScriptObject declares each virtual operation once; besides the property operations it carries
//   GetElement, GetDescendants, FindPropertyRef, OnPropertyFound, Invoke, Enter and the length
//   query, and enumerates through GetNextPropertyName, GetNextPropertyIndex and GetNextPropertyValue.
// - ASString::Substring takes character indexes, not byte offsets.
// - The built-in namespace has the URI script compilers build in for their AS3 namespace, so
//   compiled movies bind the native methods without declaring any namespace in their sources.
// - The action queue's change counter starts at 1 and moves when an entry leaves a level (the
//   iterator's recycling included), not on insertion.
// - Number texts are written with std::to_chars (general format, the printing precision) and read
//   with std::from_chars, never through the process locale; the printing rules (noise digits
//   trimmed only from a text using all sixteen, short exponents, the fixed form down to 1e-6)
//   apply to that text.
// - Traits flags are one table (ScriptTraits.h): 0x01 array-like or typed-vector class (inherited;
//   Array's own names stay Strings), 0x02 dynamic, 0x04 interface, 0x10 defined by script, 0x20
//   class traits, 0x40 final, 0x80 the tracer's join mark.
// - A method row's second field is its result type and its packed word is 64 bits wide; interface
//   bindings are updated by the row binder in the public namespace; the one shared body of
//   interface methods writes "The method ... is not implemented" as a warning and raises nothing.
// - A class called as a function coerces its one argument (TypeError 1034 when refused; any other
//   count is RangeError 1112); classes whose call means construction override that.
// - Calls of native methods go through Execute: the row's argument counts are checked first
//   (ArgumentError 1063), then its thunk runs.
// - ThrowErrorInternal finds its error classes through the VM's one class lookup (the default
//   domain, parents first, then the global object's registry), not from the running code's domain.
// - GetFrameAppDomain with no running frame is the default domain, also for the domain of native
//   traits. ConstructBuiltinObject constructs in the system domain.
// - The any type is multiname index 0 (the reader stores entry 0 as name 0, namespace 0): index 0,
//   or name 0 with namespace 0, stands for it.
// - The class traits are found with FindClassTraits and class objects with GetClassByName;
//   ScriptAbcFile is the bytecode file as loaded into a domain.
// - Object is built first and carries the six class-side members before any other class exists,
//   so every class traits (Class's and Namespace's included) inherit them from Object's; Class's
//   class traits have Object's as their parent from the start.
// - "Vector.<...>" names are resolved in a loop, at most 16 nesting levels (deeper names are not
//   found); domain and class parent chains are walked in loops.
// - Built-in classes whose own members come later (Number, int, uint, String, Array, QName, the
//   vectors, ApplicationDomain, Domain) have their layout, type numbers and coercions now. The
//   global object's registry lists every native class record; a record without a factory yet
//   resolves as not found. A "Vector.<T>" of any T but int, uint, Number and String is the object
//   vector class made for T on first use (Vector.<*> is Vector.<Object>).
// - Array's every, some, forEach, filter and map call their callback for every index below the
//   live length, a hole as undefined; a loop over a huge sparse length ends at the running
//   entry's time limit. Array and vector joins give the empty text for a container met again inside
//   its own join and raise Error 1023 past 128 nested joins.
// - Vectors: traits flag 0x01 stays off Array, so concat tells an Array argument by built-in type
//   7 (Error 1001) and another vector class by the mark (TypeError 1034). splice converts its
//   items as push does (1034 for the first that does not convert, the ones before it inserted) and
//   checks the removed range in 64 bits, only when it removes something. sort works on counted
//   copies of the elements and writes them back over what is left of the vector. Vector.<T> of a
//   bytecode class lives in that class's domain, of a native class in the system domain; the
//   "Vector$object" record only serves to build them and is not found by name. Native code that
//   fills vectors (BitmapData's pixel readers and writers) goes through VectorStorageBase's
//   SetLength, ReadElement, WriteElement and Push, so a write at the length grows before it
//   converts there too.
// - A class lookup given no domain searches the system domain (and then the registry).
// - A name the global object does not hold, looked up in a public namespace, resolves to the class
//   of that name as the property's object (the class stays held by the system domain).
// - Start-up settles the references it released with one collection, so the movie's first
//   collections see only what its scripts made.
// - A domain reports its class table to the collector as well as its children: a bytecode file
//   holds its domain and the classes it registers there hold the file, and that cycle must be
//   reclaimable when nobody unloads the file.
// - A bytecode file registers the classes it defines with traits named, flagged and parented
//   from their class records, and their instance members bound from the trait lists. Each script
//   gets a global object listed in the VM; the last script's initialiser runs when the file
//   starts, the others when a name they define is first looked up (once: the flag is set as the
//   frame is pushed).
// - Binding a trait list refuses, with VerifyError 1053: a member bound twice in one class, a data
//   member over any visible member of its name, a method over a data slot, a method and an
//   accessor under one name (own or inherited: the table entry of one kind would be overwritten
//   by the other), an override of a final method, and a slot id beyond the list's length. The
//   getter and setter of one name complete each other, also when both override a base's pair.
//   A class's statics ignore its base's statics of their names: statics are not inherited. A
//   trait or super name that is not a qualified name, a bad trait or method index, and a class
//   whose super names lead back to itself give VerifyError 1014. An override keeps the inherited
//   record and writes only the subclass's method table; an accessor completing an inherited one
//   gets a record of its own, so parents are never changed by their subclasses.
// - A file registers its interfaces first, then each class after the chain of its parents the
//   file defines: the chain is walked in a loop (no recursion, however long), and a chain that
//   comes back to itself is VerifyError 1014. When any class of the file cannot be made (its
//   parent resolves nowhere, or its members are refused) every class of the file leaves the
//   domain again and the load fails.
// - A class that implements an interface also names each member the interface (or one it
//   extends) declares in the interface's namespace, so calls through the interface find it.
// - A bytecode subclass of a native class other than Object gets the native object, made with
//   room for its own slots and then given the subclass's traits.
// - Exception records cover the instructions from `from` up to before `to`: the handler search
//   gets the word after the raising instruction and takes a record when from < p <= to (the
//   instruction just before the range is not covered).
// - The Number forms of the negated branches (ifnlt, ifnle, ifngt, ifnge) jump when the
//   comparison is false or unordered, as the generic forms do.
// - The tracer's model is not sound where paths join (first state wins, backward branches are
//   not merged, handlers start from the entry registers): every typed form checks its operand
//   kinds when it runs and takes the generic path when they differ, types that do not join
//   become any value, and a conversion is dropped only for a literal.
// - Argument counts follow the language: fewer than the required parameters, or more than all of
//   them without a rest array, arguments object or ignore-rest flag, is ArgumentError 1063.
// - Bytecode calls push frames; native re-entry while script runs (Execute without push, the
//   conversions' valueOf and toString, getters, apply and call, thunks calling thunks) counts
//   as a level against the same limit of 128, and stops as well once it has used 160 KiB of the
//   native stack since the outermost frame, so a 256 KiB thread never overflows: Error 1023.
// - pushshort pushes its operand as a signed 16-bit number, as compilers write it.
// - getsuper of a bytecode method gives a function object over the base's own method, bound to
//   the receiver and run as a method of the base (a table closure would resolve through the
//   receiver's class and reach the override again).
// - instanceof with a function on the right compares the function's prototype object with the
//   prototypes the left side's lookups pass through (its class chain's, never the object itself).
// - for-in (hasnext2) walks the object, then the prototype of the function that made it with new
//   (repeatedly, while that prototype was made so too), then each distinct prototype of the
//   class chain of the last of these, nearest first; the object register keeps the object and, past it, the index register holds the
//   negated level (bits 24-30) and index (bits 0-23), which nextname and nextvalue read back. A
//   name a nearer level holds is listed once; a prototype past 2^24 entries ends the walk there.
// - A script-defined class asked for by name (GetClassByName, the global object's class fallback)
//   runs its defining script's initialiser first when that script has not started.
// - A file keeps the class traits each of its type names resolved to (counted), so calls, returns
//   and coercions do not look them up again; a name that does not resolve is asked again.
// - A fuzz build sets an instruction budget (taken branches): when it runs out the running code
//   ends with Error 1502, which no handler takes.
// - A method body's activation traits are made by its file on first request and kept there; their
//   trait list is bound by the same rules as a class's, and a refused list is not cached.
// - Slots of bytecode classes are laid out from the parent's instance size (the plain object's
//   own size for a root class); a new object gets the declared defaults as it is made, and a
//   refused default fails the construction with its own error.
// - A native class's instance methods are copied onto its prototype as function objects bound to
//   the class (TypeError 1034 for a this of another class); the rows a class lists as prototype
//   functions stay plain native methods.
// - Date reads the clock and the zone through DateClock (the platform's by default; tests install
//   a fixed one); a zone that cannot be read counts as UTC, and zone biases are held to a day.
//   Date components outside the signed 32-bit range give NaN, as does Date.UTC without a year
//   and a month. The date parser fails on a digit run or a GMT offset beyond 32 bits, and a sign
//   ends a word there, so "GMT+0530" reads as the zone word and its number. Date's prototype is a
//   Date made by Date's own instance traits.
// - Coercion to Namespace constructs a namespace from the value (a Namespace stays itself).
// - The method tracer (MethodTracer) joins states by one rule set: the first path to reach a
//   block gives its state, later fall-throughs and forward branches are joined into it (operand
//   stack, scope stack, then registers by their written bits). Every path into an instruction,
//   backward branches included, must bring the operand and scope depths recorded there (a branch
//   into skipped code lands on the next traced instruction), else VerifyError 1030.
// - The tracer refuses coerce_b, coerce_i, coerce_d, coerce_u and coerce_o, the codes only traced
//   code holds (typed and resolved forms), dxns, dxnslate, the memory and sign-extension codes,
//   callmethod, callstatic and getdescendants with VerifyError 1001.
// - add of two ints becomes the wrapping int add only when a convert_i follows (consumed with it);
//   otherwise it stays add, typed Number, so 2147483647 + 1 is 2147483648. add_i keeps wrapping.
// - Tracer VerifyErrors: 1014 a parameter, catch or coerce type not found; 1017 scope stack past
//   its declared depth; 1018 popscope of an empty scope stack; 1019 getscopeobject past the scope
//   stack; 1020 code that runs off the end (not debug records or a label after the last transfer
//   that no branch reaches) or an operand cut short; 1021 a branch outside the code
//   or into an instruction; 1023 operand stack past max_stack; 1024 a pop of more values than the
//   stack holds; 1025 a register past the declared locals; 1027 a method, class or body index out
//   of range; 1030 depths that differ where paths meet; 1031 with-scopes that do not join; 1032 a
//   pool, multiname, catch or slot index out of range; 1054 an exception record outside the code.
// - coerce of the constant null to int, uint, Number or Boolean is kept (it gives 0 or false);
//   to any other class it is dropped.
// - Types the tracer cannot prove are not assumed: a slot read (but of an activation's Boolean,
//   int, uint, Number or String slot), a global slot read, the global scope, a joined Boolean
//   that may be null are typed Object (may be null), so pop and dup never take their uncounted
//   forms on a value that may hold a reference.
// - getproperty, setproperty and initproperty of a fixed data slot, and callproperty and
//   callpropvoid of a method, on a receiver whose class the tracer knows (not an interface, a
//   primitive, Object, a Proxy, Dictionary or XML, nor an index-like name) become guarded forms
//   300-304 (TraceOpcodeTable.h): they carry the multiname, the traits serial and the slot, and a
//   receiver of other traits (a subclass only for a name in one namespace, at most 8 levels
//   down), null or undefined runs the generic instruction. A slot read is typed by the slot's
//   kind or resolved class; a call by the method's declared result only when the method or its
//   class is final. astype, a class called as a function and applytype push the class they give.
// - Slot ids count from 1 within each traits' own trait list: a declared id keeps its place, id 0
//   takes the lowest id no member declares, two members declaring one id are VerifyError 1053;
//   getslot looks from the object's own traits toward the root.
// - escape and unescape take their argument unconverted (none gives "undefined", undefined and null
//   give "null"); while flash.system.System's useCodePage slot is true they (and escapeMultiByte and
//   unescapeMultiByte) work byte by byte.
// - The player's VM (ScriptMovieVM) knows its movie root; the timer functions, getTimer,
//   navigateToURL and fscommand do nothing (setInterval and setTimeout answer 0) in a VM without
//   one. No URL navigator or host command handler exists: navigateToURL writes its warning and
//   fscommand does nothing.
// - Uncaught errors are written by OutputError: a getStackTrace text of "null" (what an error
//   without a stack gives) counts as empty, so the error's own text is written instead.
// - The action queue's entries and the movie's timers are checked when made: one that cannot be
//   had is dropped with a logged error. A mouse-cursor change is for the stage's script side only
//   while script extensions are on and the stage has a "mouseCursorChange" listener; a listener
//   that prevents the default keeps the host from hearing of it.
// - The host's member operations take three arguments (object, name, value); SetElement answers
//   false unless its target is an Array; a Boolean requested (0x82) converts with ToBoolean;
//   requests for types 8 to 11 of a value of another kind write nothing (type 0).
// - Exceptions left pending by the initialisations ExecuteActions and the root's frame step run
//   are written out before they are cleared.
// - RegExp searches run under PCRE match and recursion limits (a search that reaches them finds
//   nothing); a subject that is not valid UTF-8 matches nothing, and a start offset inside a
//   character moves on to the next character.
// - RegExp patterns are rewritten before PCRE compiles them so that they match by the language's
//   rules (backreferences, line terminators, \s, case folding, groups in quantified groups); one
//   difference stays: after a required iteration that matched nothing, a quantified group tries
//   no further iteration, as PCRE does (/(|a)+/ on "a" matches the empty text).
// - Events (classes/flash/events): the movie root's side is the ScriptEventHost the VM is given
//   (script objects of display objects, broadcast lists, log, mouse state); broadcasts are queued
//   there and reach a display object at its target through DispatchTypeAtTarget or
//   DispatchEventId as its has-had-listeners bits say. A dispatcher is a display object when its
//   instance traits carry a display type number, 17 to 28; an interactive object is 18 or 23 to
//   28. A display object leaves a broadcast list only when neither listener table holds a
//   listener of the type (resize too). An event class's script constructor is InitInstance, run
//   after the native construction.
// - Display-object peers: the movie root is the one event host (ScriptEventHost); it gives every
//   object the player makes (OnObjectCreated) the peer of its kind, and reaches an object's
//   script side only through its peer. The peer is owned by its display object (a pointer, not a
//   block offset); the movie root keeps a list of its peers and, when it lets go of its script
//   heap, drops every peer's link, since display objects may outlive it. A weak link is a weak
//   script value, so a collected script object reads as gone. A path joins names from the topmost
//   parent down without a leading dot; the player's level timelines stand on the stage.
//   Activate and deactivate reach a peer the same way as every other broadcast.
//   CreateScriptObject tests the pending exception after the constructor ran: an object whose
//   constructor threw is not kept. Frame bits cover the frame count at construction; frames past
//   it run nothing. The added and removed-from-stage walks keep their own stack and go on after
//   a child's new index when a handler changed the child list.
// - Tab order (CollectTabList) walks with its own stack; a text field without an explicit choice
//   is tab-enabled by a tab index of 1 or more (its editable test joins when the field's editing
//   state is reachable from the peer), and every text field answers the focusable test.
// - Swaps refuse a child in the movie's top-most layer and make both children script-placed.
//   A button peer shows records 0 up, 1 over, 2 down (player codes 1 down, 2 over, else up)
//   through the player's button, never the hit-test record, and nothing for a button that is
//   removed (depth below -1), being removed or unloaded.
// - Mouse and keys (ScriptMouseInput, RouteKeyEvent): the player hands each pointer event (with
//   its button word and wheel delta) and each key event to the script root after its own
//   processing. The mouse state the script side keeps (object under the pointer, roll-over
//   stack, pressed objects, click records) holds objects through weak proxies; movement is a
//   change of position since the last step. Input records carry the button or key code, the
//   character, the modifiers and the wheel delta in the action event's four values. A key goes
//   to the controller's focused object, else to the stage.
// - Script display-list changes (ScriptContainer): a removal tests membership first, so an object
//   that is not a child hears nothing and keeps its link; adding a container to itself raises
//   ArgumentError 2024, to its own subtree 2150, and changes nothing. RemoveChildAt dispatches "removed"
//   while the child is still in the list, as RemoveChild does (the player clears the parent link
//   as it takes the child out). No scroll rectangle is re-applied by AddChild (its answer is false).
// - Display classes (classes/flash/display): a peer hands its player object to the display
//   instance as the instance is made, so it is bound before any constructor runs; a script-made
//   instance is bound by its native constructor, and a class that cannot make a player object
//   (DisplayObject, InteractiveObject, DisplayObjectContainer, MorphShape, AVM1Movie, Stage or a
//   script subclass of these) raises ArgumentError 2012 there. A character a movie binds to a
//   class is made as that class; the document object is the root's own script object.
// - Frame labels: the timeline's table stays case-sensitive (GotoLabeledFrame and the button-mode
//   labels match exactly); a script goto text matches a label exactly first, else the first label
//   equal without ASCII case, by frame. A goto of a number wraps it as 32 bits, so 0 and negative
//   numbers go to the first frame. Going back to an earlier frame enters it, so its frame script
//   runs again. Scenes are the records of the movie's scene tag, main timeline only: a named
//   scene none has is ArgumentError 2108, a frame outside it 2109; numbers ignore the scene.
// - The stage is an empty sprite of the movie root drawn above every level; it keeps the
//   mouse-cursor listener count, and align reads back "LT", "LB" and "RB".
// - Display arguments of another class raise TypeError 1034 (a mask, a child); null points to the
//   coordinate methods raise TypeError 1009 and getObjectsUnderPoint(null) TypeError 2007;
//   removeChild of an object that is not a child returns it and sends nothing.
// - Typed arguments that a class refuses raise TypeError 1034, as coercion does elsewhere:
//   dispatchEvent of anything but an Event (null: 1009), a relatedObject set to anything but an
//   interactive object (the event constructors leave null instead).
// - Native code that calls script again (a listener dispatching an event) counts as a call frame
//   against the frame limit (MaxFrameDepth) and ends in Error 1023, never in a native stack overflow. An exception a
//   listener leaves is cleared and written to the error output as "Uncaught exception: " and its
//   text.
// - The event classes the player constructs are looked up by name on first use and held until
//   teardown; with the extensions switch on the factories make the middleware's extended classes.
// - ProgressEvent's byte counts take Numbers by explicit range tests (NaN and values outside
//   (-2^63, 2^64) give 2^63); NetStatusEvent.info set to anything but an object changes nothing;
//   AppLifecycleEvent.status reads the text it was made with; a TransformGestureEvent made with
//   offsets reads them through offsetX and offsetY; a gesture phase argument goes through ToString
//   and the phase setter.
// - XML and XMLList are complete native classes that no registry lists (tests hand their records
//   to the global object). Every walk over a node tree runs on an explicit stack, and inserting a
//   node under an element it already contains (through any parent, not only its Parent chain)
//   raises 1118, so child arrays never form cycles. The parser runs Expat without namespace
//   processing and expands nothing: a document that declares an entity, or nests elements deeper
//   than XMLParserContext::MaxDepth, is refused with TypeError 1090. A base node's nodeKind() is
//   "text"; an attribute made for a name that is neither a String nor an index takes the name's
//   string form; a list member that is an attribute without a parent takes no index assignment;
//   XMLList construction stopping at a "<" with no ">" before it ends with the parse error pending.
//   Descendants are reached through descendants(), and an element on a scope chain answers
//   XMLElement::FindPropertyRef.
// - flash.utils, flash.net and flash.geom (classes/flash/utils, net, geom): Dictionary overrides
//   the one table's slots (GetProperty, AddDynamicProperty, FindDynamicProperty, DeleteProperty,
//   GetDynamicValueAt, GetNextPropertyName, GetNextPropertyIndex) and carries type number 10, never
//   the 0x01 traits flag. Its numeric-text keys ("12", "012", "12.", "12.00") are read with
//   std::from_chars and become the Number they name; -0 keys are 0.
// - ByteArray positions and lengths are 32-bit script values whose ends are computed in 64 bits:
//   a write, a length or an index write past the length limit (1 GiB, lower when native code
//   sets it) or beyond what the heap gives raises MemoryError 1000 and writes nothing; compress
//   sizes its buffer with zlib's compressBound, and uncompress stops at the limit with Error
//   1509, keeping what was inflated. readBytes into null raises TypeError 1009.
// - Geometry arguments of another class raise TypeError 1034 and null ones TypeError 1009, for
//   every member that takes a Point, Rectangle, Matrix, ColorTransform or Vector3D (distance,
//   interpolate and ColorTransform.concat included); no member reads a foreign object as one.
//   Rectangle.setEmpty empties the rectangle (all four fields 0). A Rectangle of no size is
//   inside another when it lies strictly inside both corners. Vector3D's axes are made on their
//   first read and kept by the class object.
// - Transform, a Matrix3D it gave and a PerspectiveProjection it linked hold their display object
//   through its weak proxy (DisplayLink): once the object is gone they push nothing and read as
//   having none. Matrix3D rotations keep their pivot in place (the point is moved by -pivot,
//   rotated, then moved back). PerspectiveProjection.projectionCenter = null raises TypeError 1009;
//   without a movie the visible width is 500 pixels. A Transform without a display object gives
//   identity matrices and colour transforms; getRelativeMatrix3D reaches the other object through
//   EventDispatcher::GetDisplayObject and gives null when either has none.
// - A script Timer runs on the movie the event host gives (ScriptEventHost::GetMovie); its
//   interval timer counts on from the Timer's count, stops at the repeat limit (compared
//   unsigned), steps by at least a tenth of the frame, and holds the Timer only while active.
// - SharedObject stores nothing: no member reads or writes a file.
// - ConstructByName of a script-defined class whose script ran without making it raises TypeError
//   1009 (the slot that would hold the class is null); an unknown name stays ReferenceError 1065.
// - ConstructInstance of a class defined in bytecode runs its constructor to its end before it
//   returns (native callers read the object at once); native classes get the native-build flag.
// - A script subclass of BitmapData takes, when its native constructor runs, the image its own
//   class name is bound to (SymbolClass entry, else export name; the main movie, then the other
//   bound definitions); a Bitmap class or its nearest bound script ancestor gets a BitmapData of it.
// - A shape the timeline placed holds its records in a container node; a script's drawing goes
//   above them, its bounds are the union of both and hit tests ask the drawing first.
// - A Sprite or Loader made by script without a parent is held weakly by the movie and advanced each
//   frame while it has no parent and is not unloaded (a removed child is unloaded and stays still).
// - A sprite with a hit area is hit by the pointer as a whole where the area's own content lies (the
//   area's own hit area is not followed); hitTestPoint's exact test asks the area inside the
//   sprite's own bounds.
// - An exception handler whose target is a method's entry is VerifyError 1030: the entry is
//   reached with an empty operand stack, the handler with the caught value.
// - The extensions switch is the VM's one extended-events flag (ScriptMovieVM's switch forwards to
//   it); Extensions.enabled is its only setter.
// - ExternalInterface.call finds the host's handler in the movie's state bag at each call; more than
//   ten argument records come from the VM's heap (MemoryError 1000 when it has none).
// - setMouseCursorType and getMouseCursorType with a mouse index of 6 or more touch no mouse (the
//   getter answers "auto"); getEdgeAAMode and setEdgeAAMode raise TypeError 2007 for null and
//   1034 for a value that is no display object.
// - Mouse.hide and show without the host's user-event handler write "No user event handler
//   interface is installed; Mouse.hide failed." (or "Mouse.show failed.") as a warning.
// - Keyboard's key codes are the window layer's virtual keys (platform/ui/PlatformKeys.h); COMMAND,
//   NUMPAD and NUMPAD_ENTER, which it never produces, keep 15, 21 and 108.
// - KeyboardEvent and TextEvent constructors keep only Event's arguments, so their Ex classes do
//   too; scripts set the other fields after construction.
// - Extensions.getTopMostEntity takes the test-all flag but the player's hit test has none: the
//   top-most interactive object is found either way.
// - FocusManager: the player keeps the focused object per controller, not per focus group; the
//   groups decide which objects a controller's Tab and arrows may reach, and a group's modal clip
//   is held until it leaves the display list. findFocus with loop at an edge picks by stage bounds.
// - DisplayObjectEx.getRendererString is null until the node has its user-data record; a record
//   made by the float or the flag reads its text as empty.
// - findpropstrict, findproperty and getlex remember per site the scope and fixed slot that held
//   the name, with the chain's shape and the traits (serial, slot count) of every scope searched up
//   to it; only chains of objects searched by their fixed slots are remembered (a with-scope, or a
//   global object that misses, is searched in full every time: dynamic properties may appear).
// - newfunction makes its functions with their method's function traits from the file's cache
//   (ScriptAbcFile::GetFunction), which holds one entry per method index, replaced when a function
//   of that method is made in another scope chain: closures made in loops each capture a fresh
//   chain, and a cache keyed on the chain would grow with every one of them.
// - SystemEx.actionVerbose sets the movie's bit only (the VM's output has no verbose switch).
//   printObjectsReport's report (written as trace output) is this player's own: "Objects report",
//   a line "<count> <class> (<defining file>)" per class of the objects reached from the VM's
//   globals and the display objects' script objects, by class name (class objects as "class
//   <name>"), each followed by its
//   objects' "  @<address>" lines (only plain Objects' with REPORT_ONLY_ANON_OBJ_ADDRESSES), then
//   "Possible cycle roots: N" (left out with REPORT_NO_CIRCULAR_REFERENCES) and "Objects reached:
//   R of L live, W weak proxies" (left out with REPORT_SUPPRESS_OVERALL_STATS); short file names
//   drop the folders, and a filter keeps the objects whose defining file's name holds it.
// - TextFormat.tabStops given a value that is no object (Boolean, number, String) raises TypeError
//   1034 and keeps the list it had; an object of another class is held as given.
// - Text classes construct through OnConstructed (the flag says native code builds the instance)
//   and InitInstance (the constructor's arguments).
// - Script TextFormats reach the text engine with the clamps of their fields (size 128 or more is
//   127 points, margins, indents, leading and letter spacing within 720 pixels) and at most 1024
//   tab stops.
// - TextField's traits carry InteractiveObject's type number (18), so placed fields bind to their
//   script objects as the other display classes do; a script-made field is the movie's empty
//   text-field definition, 100 by 100 pixels, with empty HTML text.
// - Link hovers ("linkMouseOver", "linkMouseOut") are made as TextEventEx says: not bubbling, not
//   cancelable, with the link's whole URL; moving from one link run straight onto another leaves
//   the first before entering the second. A link click is the release over the pressed field;
//   "link" bubbles, and a URL without "event:" raises nothing (no URL navigator is installed).
//   A text field's peer is its ScriptTextField: "change" and "scroll" bubble, "textInput" is
//   cancelable, and a field is tab-enabled by a tab index of 1 or more or by being editable.
// - Arrow keys move the focus only while the controller's focus rectangle shows (after a Tab),
//   from objects whose focus rectangle is on; they leave a text field only while
//   FocusManager.alwaysEnableArrowKeys is true.
// - No URLLoader class is registered: the movie root's data loads (QueueURLLoad, load type 0x20 for
//   bytes, else 4) serve a ScriptURLLoader. They always wait in the movie's load queue, task manager
//   or not (its threads read content only), are read whole inside the movie's folder (at most
//   64 MiB; more, or a refused name, is "Can't open <url>"), and report data, open, progress and
//   complete; a loader's new load replaces its pending one. Text is decoded (UTF-8 mark dropped,
//   UTF-16 converted) by the movie root, and variables are decoded into name/value pairs there.
// - A loaded movie's blocks join the domain its load names: Loader.load's and loadBytes' context
//   applicationDomain, else the loading code's domain (the child-domain switch is not built);
//   once the root joins its Loader it takes the container's domain, as every child does. The main
//   movie's blocks go into the default domain.
// - DisplayObject.filters on a text field are the field's glyph filters (blur, shadow, glow),
//   read back as the field gives them; the field's render node gets no second filter pass.
// - TextFieldEx sits under InteractiveObjectEx. setImageSubstitutions adds each element's
//   BitmapData image (its own render image, else the image creator's) to the field's list itself;
//   updateImageSubstitution finds no name, as no player code fills a named-substitution table.
// - Font.enumerateFonts lists the movie's embedded and registered fonts and never waits: no font
//   library or font provider is installed, so device fonts are not listed.
// - Graphics holds its owner and its drawing context through weak proxies: one made by new, or
//   whose owner or drawing is gone, draws nothing and raises only its argument errors. Colour
//   arrays past 65,535 entries begin no gradient, and a gradient joins its fill only once every
//   record is set, so a conversion that throws leaves no half-filled records.
// - BitmapData makes its drawable image in the movie's drawable-image context (MovieImpl's, made
//   only with a render queue; reads that would wait for a render thread run on the caller's), up
//   to 8191 pixels a side and 16,777,215 in all; outside that, or without a context, ArgumentError
//   2015. getPixels sizes its byte array in 64 bits (past the array's limit: MemoryError 1000) and
//   reads only a rectangle inside the image; setPixels takes whole 4-byte units from the byte
//   array's cursor on. hitTest with a null point raises 2007, a source BitmapData without an
//   image 2015. Typed arguments of another class raise TypeError 1034, a null one the member's
//   own error. applyFilter queues blur, colour-matrix, shadow, glow and bevel filters (the last
//   three on transparent images only, else 2077) and writes its unsupported-filter line for the
//   rest; generateFilterRect widens by the filter's drawn bounds. draw keeps no smoothing flag;
//   it hands the image's drawing a twips matrix and first joins the source's command queue, so
//   the source's own pending changes are published before the drawing reads it.
// - A script Bitmap makes its own player object (BitmapObject, player type 8, a plain peer): a
//   rectangle of the image's size filled with the image, clipped, drawn through a drawing context
//   whose shape is rebuilt on the same node at each change. A Bitmap subclass linked to an exported
//   image is not attached to it yet.
// - Filters (classes/flash/filters): a filter object holds one render filter in the renderer's
//   units; alpha bytes of values no 64-bit integer holds (NaN, infinities) are 0. A matrix that is
//   not an Array raises TypeError 1034 from ColorMatrixFilter's setter (the constructor leaves the
//   identity), and only its first 20 positions are read, so a sparse length costs nothing.
//   DisplayObject.filters takes an Array (null clears, anything else is TypeError 1034), visits its
//   stored elements only and copies their render filters into the global heap, which the display
//   object and the render tree may outlive the script heap in.
// - flash.media: only Camera is in the class table; ID3Info's text slots hold string nodes, so a
//   null stored there reads back as null.
// - flash.system: Capabilities answers fixed texts, nothing is queried; System.exit only sets the
//   movie's exit flag (MovieImpl::IsExitRequested). A domain argument of the ApplicationDomain,
//   Domain and LoaderContext constructors that is no wrapper raises TypeError 1034; LoaderContext's
//   first argument goes through ToBoolean. getDefinition and getClass use the VM's class lookup
//   (the registry too) and give null for a name whose class part is empty or "*".
// - Domain.load resolves its path as the loader does (inside the movie's folder, or the working
//   folder without a movie; no absolute names, schemes or ".." leaving it): a refused path raises
//   Error 1500 as an unopenable one does. Files past 64 MiB are not read, the bytes go through
//   AbcReader and stay with the loaded file, so later loads never free code in use.
// - Loads end in ioError alone when no image can be made (no image creator, or none for the URL),
//   with or without a log: no open, empty content or complete follows a failure.
// - Each load of a file is a definition of its own over the shared movie data; the loaded
//   definitions are counted per definition, so unloadAndStop cleans up after the last user only.
// - A Loader's player object is an empty sprite; LoaderInfo facts of the content (url, sizes,
//   version) wait for its content link, set at init, so a loaded movie's constructor reads none.
// - A root timeline with a document class gets its own LoaderInfo (the root as content, no Loader)
//   before its constructor runs.
// - The objects that announced constructors answer with when the movie root runs them are dropped
//   from the operand stack at once: nothing reads them, and left there they fill its page.
// - newclass of a record in the middleware's own package (vantorium.wqo) gives the native class
//   of that name and runs none of the record's code; no such native class is VerifyError 1014.
// - A property call site (callproperty, callproplex, callpropvoid with a name of no run-time parts)
//   remembers the receiver traits (by serial and slot count) and the own fixed slot it last found;
//   an object class may look further than its own fixed slots, never past them, so the slot holds.
// - A script sprite shows the hand cursor only in button mode with useHandCursor left on; a
//   button-mode sprite with "_up", "_over" or "_down" labels is marked as a movie clip so its
//   frames can move.
// - A focus move by key or mouse can be refused by a listener of the changing event; a script's own
//   move is not offered for refusal.
// - deleteproperty reaches the delete operation of a dynamic object or of a Proxy (sealed, its
//   handler answers); callproperty of a name an object does not hold goes to that object's own
//   CallProperty, so a Proxy's callProperty handler sees it. The in operator on a Dictionary
//   asks its table (HasProperty), not the plain dynamic one.
// - hitTestPoint on an object in 3D normalises the stage point by the visible rectangle (what the
//   viewport shows) for the movie's pick record; Transform's matrix setters keep the matrix given
//   (a skew too) and store the geometry record beside it rather than rebuilding from it.
// - The interactive list follows the player's removal: a child a script removes is unloaded and
//   leaves the list (with its block), and goes back where its new parent's children go when added
//   again; swaps and child-index moves relink too, so the list always keeps child order. A text
//   field whose parent is not listed stays off it. Frame scripts of listed timelines run in list
//   order, the others after them in the order they were set.
// - A timeline's child gets its script object when placed (once the VM runs), bound to the parent's
//   member of its instance name before its constructor runs (not for names the player made up);
//   the root's first-frame children, placed before the document object exists, are bound to it
//   before its constructor runs. A script movie's button holds one empty sprite per state record
//   with that state's records placed into it; all four are the button's children (so the hit
//   record tests in the button's space) and follow it in the interactive list.
// - The profiler's description of the tree: the stage holding the level roots, then the objects
//   scripts put on the stage (the stage object here is not the roots' parent).
// - An image substitution without "baseLineY" sits on the text's base line one pixel above its
//   bottom (the image's height less one pixel); the movie root handles every element.
// - A loaded movie's files are unloaded when its content goes with the last use of its definition.
//   Traced code stays while a method of the file runs, the file's name and type tables stay, so
//   what scripts still hold of it runs on; a domain left empty leaves its parent's list of
//   children but keeps (and holds) its parent, so it still finds the classes above it. The VM's
//   default and system domains never leave.
#pragma once

#include "ui/script/CallFrameStack.h"
#include "ui/script/CallFrame.h"
#include "ui/script/OperandStack.h"
#include "ui/script/ScriptPropertyRef.h"
#include "ui/script/RegisterStack.h"
#include "ui/script/ScopeStack.h"
#include "ui/script/ScriptPtr.h"
#include "ui/script/ScriptPtrArray.h"
#include "ui/script/ScriptValue.h"
#include "ui/script/classes/NamespaceKind.h"

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"

#include <cstddef>
#include <string_view>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Wqo {

class ASString;
class ASStringManager;
class ScriptError;
class ScriptOutputInterface;
class ScriptMovieRoot;
class MovieHeapContext;
class NamespacePoolHandle;
class ScriptCycleCollector;
class ScriptValueArray;
class ScriptTraits;
class AbcFile;
class ScriptAbcFile;
class ScriptAppDomain;
class ScriptClass;
class ScriptClassTraits;
class ScriptNamedTraits;
class ScriptObject;
class ScriptEventHost;
class Multiname;
struct ClassTypeDesc;
struct MethodCallPlan;
struct ClassRegistration;
namespace instance {
class Namespace;
}

// The ABC blocks a VM loads when it starts.
class ScriptStartupFiles {
public:
    virtual ~ScriptStartupFiles() = default;
    virtual size_t Count() const = 0;
    // A counted block (null: nothing to load for that index).
    virtual Ptr<AbcFile> Get(size_t index) const = 0;
};

class ScriptVM {
public:
    // The heap holds the VM's objects and stacks (null: the global heap); the string manager and
    // the collector belong to the movie and outlive the VM.
    ScriptVM(MemoryHeap* heap, ASStringManager& strings, ScriptCycleCollector& collector,
             const ScriptStartupFiles* startup = nullptr);
    ~ScriptVM();
    ScriptVM(const ScriptVM&) = delete;
    ScriptVM& operator=(const ScriptVM&) = delete;

    MemoryHeap* GetHeap() const { return pHeap; }
    ASStringManager& GetStringManager() const { return Strings; }
    ScriptCycleCollector& GetCollector() const { return Collector; }
    OperandStack& GetOperandStack() { return Operands; }
    RegisterStack& GetRegisterStack() { return Registers; }
    ScopeStack& GetScopeStack() { return Scopes; }
    CallFrameStack& GetCallFrames() { return Frames; }
    // The fixed namespace of kind public and empty URI.
    instance::Namespace* GetPublicNamespace() const { return pPublicNamespace; }
    NamespacePoolHandle* GetNamespacePool() const { return NamespacePool.Get(); }
    // The namespace of a kind and URI with a new reference: the public namespace for a public
    // empty URI, else the pooled one (null when memory runs out).
    instance::Namespace* MakeNamespace(NamespaceKind kind, const char* uri, size_t length);
    // Whether start-up got every block it needed.
    bool IsReady() const;

    // Where script output goes (none: dropped); set by the movie root.
    void SetOutput(ScriptOutputInterface* output) { pOutput = output; }
    void Output(int kind, std::string_view text);
    // Writes an uncaught error as an error line: the text of its getStackTrace (a text of "null"
    // counts as none), else the value's own text ("undefined" for undefined).
    void OutputError(const ScriptValue& value);
    // A pending exception is cleared and written with OutputError; false when none was pending.
    bool OutputPendingError();
    // The movie root of a player's VM (null for a VM of no movie).
    ScriptMovieRoot* GetMovieRoot() const { return pMovieRoot; }
    // The movie heap the VM runs on, when it has one: memory kept outside the heap is charged to it.
    MovieHeapContext* GetHeapContext() const { return pHeapContext; }
    void SetHeapContext(MovieHeapContext* context) { pHeapContext = context; }

    // ---- operand stack ----
    // Copies the value on top with a reference; false when the running area is full.
    bool Push(const ScriptValue& value);
    // Moves the top value into destination (released first).
    void PopInto(ScriptValue& destination);
    void SwapTop();
    // Appends copies of source[start..] to target, reserving once; false when memory runs out.
    static bool AppendValues(ScriptValueArray& target, size_t start, const ScriptValueArray& source);

    // ---- pending exception ----
    // The classes of the errors the VM raises.
    enum class ErrorClass {
        Error,
        ArgumentError,
        EvalError,
        RangeError,
        ReferenceError,
        TypeError,
        URIError,
        VerifyError,
        MemoryError,
    };
    bool IsExceptionPending() const { return ExceptionPending; }
    const ScriptValue& GetException() const { return Exception; }
    ErrorClass GetExceptionClass() const { return PendingClass; }
    void ClearExceptionPending() { ExceptionPending = false; }
    // Raises any value: it replaces (and releases) a pending one.
    void SetException(const ScriptValue& value);
    // Raises a numbered error as a new instance of its error class, constructed with the message
    // and the number. A MemoryError that cannot be made is the one kept in reserve since the first
    // file was loaded (made again once there is room). Only when the class cannot be made (no memory, or an error
    // raised while one is being made) and no reserve is left the pending value is the message
    // text; the class is kept beside it.
    void ThrowErrorInternal(const ScriptError& error, ErrorClass errorClass);
    void ThrowErrorInternal(const ScriptError& error, const ClassTypeDesc& errorClass);
    static const ClassTypeDesc& GetErrorTypeDesc(ErrorClass errorClass);
    void ThrowError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::Error); }
    void ThrowArgumentError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::ArgumentError); }
    void ThrowEvalError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::EvalError); }
    void ThrowRangeError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::RangeError); }
    void ThrowReferenceError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::ReferenceError); }
    void ThrowTypeError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::TypeError); }
    void ThrowURIError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::URIError); }
    void ThrowVerifyError(const ScriptError& error) { ThrowErrorInternal(error, ErrorClass::VerifyError); }

    // ---- calls ----
    // Calls a value: a thunk (5) or thunk closure (16) after the argument-count check of its row
    // (ArgumentError 1063); objects and functions (12-15) through their Call; bytecode methods
    // wait for the interpreter, so they and the kinds that are not callable raise TypeError 1006.
    // The pending flag tells whether the call raised.
    // With push (the interpreter's calls) a result goes onto the operand stack and a bytecode
    // method's frame is left on the frame store for the running loop; without it a bytecode method
    // runs to its end into result. Native re-entry (calls without push) counts against the frame
    // limit like frames do: the 129th level raises Error 1023.
    void Execute(const ScriptValue& callable, const ScriptValue& thisValue, ScriptValue& result, unsigned argc,
                 const ScriptValue* argv, bool push = false);

    // ---- the interpreter ----
    static constexpr size_t MaxFrameDepth = 128;
    // Pushes the frame of a bytecode method: its operand area and registers reserved, register 0
    // this (the saved scope's global object when this is undefined or null), the parameters
    // coerced (ArgumentError 1063, TypeError 1034, ReferenceError 1014), the rest or arguments
    // array. A frame with attached set answers with that value when it returns. False with the
    // error pending and nothing pushed.
    bool PushMethodFrame(ScriptAbcFile& file, int64_t methodIndex, ScriptTraits* origin,
                         const ScriptValueArray* savedScope, const ScriptValue& thisValue, const ScriptValue& callee,
                         unsigned argc, const ScriptValue* argv, bool discard, const ScriptValue* attached = nullptr);
    // The same for a method with a call plan given at least its declared arguments, called by
    // the interpreter with the receiver (a non-null object) and argc arguments on top of the
    // operands: they move into the registers without a count. The frame is called through entry
    // tableIndex of tableOwner's method table. On failure the error is pending and the values
    // are dropped.
    void PushPlannedFrame(ScriptAbcFile& file, int64_t methodIndex, const MethodCallPlan& plan, ScriptTraits* origin,
                          const ScriptValueArray* savedScope, uint64_t tableIndex, ScriptTraits* tableOwner,
                          unsigned argc, bool discard);
    // Runs the top frames until owned of them have ended; the remaining count (0 normally). The
    // outermost call is one entry from the host: the script time limit counts from its start.
    size_t Interpret(size_t owned);
    // Runs the top frame to its end and moves its result into result (a pending exception: result
    // untouched).
    void RunToCompletion(ScriptValue& result);
    // The handler of the top frame for the pending exception raised before word position p: the
    // operand area holds the caught value alone and the scope stack is trimmed; -1 when none.
    int64_t FindExceptionHandler(uint64_t position, CallFrame& frame);
    // An operation that failed with nothing pending ran out of memory where no error could be
    // raised: it raises MemoryError 1000 so the script sees the failure.
    void RaiseSilentFailure();
    // Requests turned down so far: texts the string heap could not make, text buffers that could
    // not grow, and what the movie's budget refused. A native body (a thunk, a native
    // class's call or construct) is bracketed by it: a refusal during the body that no MemoryError
    // answered, with nothing raised, is the native's failure, which it has no other way to report.
    uint64_t CountRefusals() const;
    void EndNativeCall(uint64_t refusalsBefore);
    // Hands the top frame's areas back and removes it.
    void PopFrame();
    // Native levels now running (calls without push).
    size_t GetNativeDepth() const { return NativeDepth; }
    // Whether one more level (frame or native call) would pass the limit; raises Error 1023 then.
    // Native levels also stop once the native stack used since the outermost frame passes
    // NativeStackBudget (builds with large frames reach that before the count).
    bool CheckDepth();
    static constexpr size_t NativeStackBudget = 160 * 1024;
    // The global object of the running code: the top frame's saved scope entry 0, else its
    // register 0 object; null when no frame runs.
    ScriptObject* GetFrameGlobalObject() const;
    // A removal from a property table that moved a later entry into the removed one's position
    // (the table keeps a chain's first entry at its home): a walk standing on that position has
    // not seen the entry. The next step of a walk over that table takes the note (and any step
    // over it forgets it), so the walk looks at the position again.
    void NoteMovedEntry(const void* table, uint64_t position)
    {
        pMovedEntryTable = table;
        MovedEntryPosition = position;
    }
    // The position a walk over table continues from, after the entry at index - 1 (index 0 starts).
    uint64_t TakeMovedEntry(const void* table, uint32_t index)
    {
        if (pMovedEntryTable != table) return index;
        pMovedEntryTable = nullptr;
        return index >= 1 && MovedEntryPosition == uint64_t(index) - 1 ? index - 1 : index;
    }
    // The longest one entry from the host may run, in seconds (0 or less: no limit). Past it the
    // running code ends with ScriptTimeoutError 1502, which no handler takes; the host's next
    // entry starts with the whole limit again.
    static constexpr double DefaultScriptTimeLimit = 15.0;
    void SetScriptTimeLimit(double seconds) { ScriptTimeLimit = seconds; }
    double GetScriptTimeLimit() const { return ScriptTimeLimit; }
    // Instructions left before the interpreter stops with Error 1502 (negative: no budget).
    void SetInstructionBudget(int64_t budget) { InstructionBudget = budget; }
    // Native work that grows with its input in one call (a split, a join, a sort, the matches of
    // a global pattern) counts its steps with a ScriptWorkMeter, which asks this once every
    // NativeWorkStride steps: true when the running entry has passed its time limit or spent the
    // instruction budget (one unit a stride), with ScriptTimeoutError 1502 raised as at a taken
    // branch; the native then stops where it is. Outside an entry from the host: false.
    static constexpr uint32_t NativeWorkStride = 4096;
    bool NativeWorkRanOut();
    // A ScriptWorkMeter's native called by the host itself (no entry running) is an entry of its
    // own: its time limit counts from here and covers the whole call, script it calls back
    // included. True when this opened the entry; CloseNativeEntry ends it.
    bool OpenNativeEntry()
    {
        if (InterpretDepth != 0) return false;
        ++InterpretDepth;
        StartEntry();
        return true;
    }
    void CloseNativeEntry() { --InterpretDepth; }
    int64_t GetInstructionBudget() const { return InstructionBudget; }
    // While positive, read-only slots accept writes (the VM writing declared defaults).
    void BeginDefaultWrites() { ++DefaultWriting; }
    void EndDefaultWrites() { --DefaultWriting; }
    bool IsWritingDefaults() const { return DefaultWriting > 0; }

    // The classes the VM builds itself, in the order it builds them.
    enum class Builtin {
        Object,
        Class,
        Namespace,
        Function,
        Boolean,
        Number,
        Int,
        UInt,
        String,
        Array,
        QName,
        Catch,
        Vector,
        VectorInt,
        VectorUInt,
        VectorDouble,
        VectorString,
        ApplicationDomain,
        Domain,
        Count
    };
    ScriptClassTraits* GetBuiltinClassTraits(Builtin which) const { return BuiltinClasses[int(which)].Get(); }
    // Their instance traits (null before the class is built).
    ScriptNamedTraits* GetBuiltinTraits(Builtin which) const;
    // Records a built class (counted) and registers it in the system domain.
    void SetBuiltinClass(Builtin which, ScriptClassTraits* traits);
    ScriptNamedTraits* GetObjectTraits() const { return GetBuiltinTraits(Builtin::Object); }
    // The class object of a built-in class (made on first use).
    ScriptClass* GetBuiltinClass(Builtin which) const;
    // The types of undefined and null, and of function objects of no method.
    ScriptNamedTraits* GetVoidTraits() const { return VoidTraits.Get(); }
    ScriptNamedTraits* GetNullTraits() const { return NullTraits.Get(); }
    ScriptNamedTraits* GetFunctionTraits() const { return FunctionTraits.Get(); }

    // ---- global objects and domains ----
    ScriptObject* GetGlobalObject() const { return GlobalObject.Get(); }
    const ScriptValue& GetGlobalValue() const { return GlobalValue; }
    size_t GetGlobalCount() const { return Globals.GetSize(); }
    ScriptObject* GetGlobal(size_t index) const { return Globals[index]; }
    bool AddGlobal(ScriptObject* global) { return Globals.PushBack(global); }
    void RemoveListedEntry(ScriptObject* global);
    ScriptAppDomain* GetSystemDomain() const { return SystemDomain.Get(); }
    ScriptAppDomain* GetDefaultDomain() const { return DefaultDomain.Get(); }
    // A new domain under parent, with a reference for the caller (null when memory ran out).
    ScriptAppDomain* MakeChildDomain(ScriptAppDomain* parent);
    // Removes a domain from the system domain's tree; false while a file loads or when absent.
    bool DetachDomain(ScriptAppDomain* domain);
    // The domain of the running code; the default domain when no frame runs.
    ScriptAppDomain* GetFrameAppDomain() const;
    bool IsLoadingFile() const { return LoadingFile; }
    bool IsUnloading() const { return Unloading; }

    // ---- loaded files ----
    // Makes the file of a block in a domain, registers its classes and starts its scripts (the
    // last one's initialiser runs when asked). The file with a reference, or null with the error
    // left pending when registration or start-up failed.
    ScriptAbcFile* LoadFile(AbcFile* data, ScriptAppDomain* domain, bool runLastScript);
    // The list of files: nothing changes while the VM unloads.
    void AddFile(ScriptAbcFile* file);
    bool RemoveFile(ScriptAbcFile* file);
    // Empties the file list at teardown; single unloads are refused meanwhile.
    void UnloadAllAbcFiles();
    // The first file of that name in that domain, with a reference; null when none.
    ScriptAbcFile* FindFile(const char* name, ScriptAppDomain* domain) const;
    size_t GetFileCount() const { return Unloading ? 0 : Files.GetSize(); }
    // Appends a counted reference to each file to list; the number of files (none while the VM
    // unloads).
    size_t GetFiles(ScriptPtrArray<ScriptAbcFile>& list) const;
    ScriptAbcFile* GetFile(size_t index) const { return Files[index]; }

    // The class a type multiname of a file names: the any type (index 0) is Class, "void" is
    // Object, a Vector with a type parameter its typed vector. Null when not found.
    ScriptClassTraits* ResolveMultiname(ScriptAbcFile& file, int64_t index);
    // The value a slot of that type starts with: undefined for the any type and unresolved types.
    void GetDefaultValue(ScriptAbcFile& file, int64_t typeIndex, ScriptValue& out);
    // A bytecode method's return value coerced to its declared type (the top frame's method):
    // TypeError 1014 when the type is not found, 1034 when it refuses.
    bool CoerceReturnValue(const ScriptValue& value, ScriptValue& result);

    // ---- class lookup ----
    // The domain chain (root first; null: the system domain), then the global object's registry,
    // whose answer is entered in the system domain. Null when not found; a name whose conversion
    // raised leaves it pending.
    ScriptClassTraits* FindClassTraits(const ASString& name, instance::Namespace* ns, ScriptAppDomain* domain);
    ScriptClassTraits* FindClassTraits(const ClassTypeDesc& desc, ScriptAppDomain* domain);
    // The any name (no name, or "*") is the Class class traits; a namespace set searches the
    // domains only.
    ScriptClassTraits* FindClassTraits(const Multiname& name, ScriptAppDomain* domain);
    // Each namespace of a set in turn: domains, then the registry.
    ScriptClassTraits* FindClassTraitsInSet(const Multiname& name, ScriptAppDomain* domain);
    ScriptClassTraits* FindParentClassTraits(const ClassRegistration& registration, ScriptAppDomain* domain);
    // The class a script's global object binds under the name, the globals asked from the last to
    // the first (only those of the file that defines a class of that name in the domains, when one
    // does). A single namespace counts only the globals' bindings; a set tries each namespace in
    // the bindings, then the domains and the registry. Null when none.
    ScriptClassTraits* FindScriptClassTraits(const ArrayData<ScriptObject*>& globals, const Multiname& name,
                                             ScriptAppDomain* domain);
    const ArrayData<ScriptObject*>& GetGlobals() const { return Globals; }
    // A class object by qualified name ("flash.geom.Point", "Vector.<int>"); null when not found.
    ScriptClass* GetClassByName(const char* text, size_t length, ScriptAppDomain* domain);
    // The class as a value of kind 13 (value must hold nothing counted); ReferenceError 1065 when
    // not found and nothing is pending.
    bool GetClassAsValue(const char* name, ScriptAppDomain* domain, ScriptValue& value);

    // ---- types ----
    // The traits that describe a value (never null once the VM is built): instance traits, or the
    // class traits of a class object.
    ScriptTraits* GetValueTraits(const ScriptValue& value) const;
    ScriptTraits* GetInstanceTraitsOf(const ScriptValue& value) const;
    ScriptClassTraits* GetValueClassTraits(const ScriptValue& value) const;
    bool IsOfType(const ScriptValue& value, const ScriptClassTraits* type) const;
    bool IsOfTypeName(const ScriptValue& value, const char* qualifiedName, ScriptAppDomain* domain);
    // Whether the object is an XML or XMLList object (not their classes).
    static bool IsXML(const ScriptObject* object);
    static bool IsXMLList(const ScriptObject* object);
    // The instance traits of a callable value's declared result: a native method's (or its
    // closure's) result type, found from domain; Object's when it declares none, is not found, or
    // is a bytecode method (whose signatures the tracer reads).
    ScriptTraits* GetReturnTraits(const ScriptValue& callable, ScriptAppDomain* domain);
    // Whether classTraits are type, descend from it or implement it.
    static bool IsSubtypeOf(const ScriptClassTraits* classTraits, const ScriptClassTraits* type);
    // The coercion of class traits without their own: undefined to null, numbers to Number where
    // the class takes them, objects of the class or a subclass unchanged. False (nothing raised)
    // when refused.
    bool CoerceDefault(const ScriptClassTraits& type, const ScriptValue& value, ScriptValue& result) const;
    // The value coerced to the named class, or copied when there is no such class or it refuses.
    void CoerceToType(const ClassTypeDesc& desc, ScriptValue& result, const ScriptValue& value);
    // A return value coerced to a declared result type: TypeError 1014 when the type is not
    // found (null), 1034 when it refuses.
    bool CoerceReturnValue(const ScriptClassTraits* declared, const ScriptValue& value, ScriptValue& result);
    // True when the value is already of the built-in type (Boolean, int, uint or Number), whose
    // coercion then gives it back unchanged: calls and returns skip the conversion.
    static bool HoldsOwnKind(const ScriptClassTraits* type, const ScriptValue& value);
    // The value a slot of the class's type starts with.
    void GetDefaultValueOfTraits(const ScriptClassTraits* type, ScriptValue& out) const;

    // ---- properties of any value ----
    // Where a property of a value is: an object's own lookup; for other values the fixed
    // properties of their traits, then (reads and calls) the prototypes of their class.
    ScriptPropertyRef FindProperty(const ScriptValue& value, const Multiname& name, int mode);
    // Reads a found property; a slot of a value that is not an object gives its method, or the
    // getter's result with the value as this. False when nothing could be read or a script
    // exception is pending.
    bool GetPropertyValue(const ScriptPropertyRef& ref, ScriptValue& out);
    // Calls a property with the value as this: TypeError 1006 when it is missing on a dynamic or
    // primitive value or is not callable, ReferenceError 1069 when missing on a sealed one.
    bool CallPropertyOfValue(const ScriptValue& value, const Multiname& name, ScriptValue& result, unsigned argc,
                             const ScriptValue* argv);
    // Writes a property of a value: ReferenceError 1056 when it cannot be created.
    bool SetPropertyOfValue(const ScriptValue& value, const Multiname& name, const ScriptValue& newValue);

    // The run-time search of a name through the scopes: the scope stack from its top down to the
    // running frame's first entry, then the saved scope from its top, then the global objects in
    // order (only those of the file whose class that name is, when the domain has one). Fixed
    // properties of each scope value first; dynamic ones and prototypes only of global objects and
    // of with-scopes. Empty when nothing has the name.
    static constexpr uint32_t WithScopeFlag = 0x100;
    ScriptPropertyRef FindPropertyInScopes(const Multiname& name, const ScriptValueArray* savedScope,
                                           ScriptAppDomain* domain);
    // The last part of that search alone: the global object that defines the name (finddef).
    ScriptPropertyRef FindDefinition(const Multiname& name, ScriptAppDomain* domain);

    // ---- construction ----
    // A new plain Object / empty Array with a reference for the caller; null when memory ran out.
    ScriptObject* MakeObject();
    ScriptObject* MakeArray();
    // Constructs an instance of the named class into result. True only when a bytecode constructor
    // was left waiting on the frame stack; a native constructor completes and answers false
    // without an error. ReferenceError 1065 when the class is not found; TypeError 1009 for a
    // script-defined class its script never made (the slot that would hold it is null).
    bool ConstructByName(const char* name, ScriptAppDomain* domain, ScriptValue& result, unsigned argc,
                         const ScriptValue* argv, bool push);
    // The class's construction into out; on failure out is emptied and the pending flag cleared
    // (the exception value stays until replaced).
    bool ConstructInstance(ScriptPtr<ScriptObject>& out, ScriptClass* classObject, unsigned argc,
                           const ScriptValue* argv);
    bool ConstructBuiltinObject(ScriptPtr<ScriptObject>& out, const char* qualifiedName, unsigned argc,
                                const ScriptValue* argv);

    // The namespace of the language's built-in methods, and its URI.
    static constexpr const char* BuiltinNamespaceUri = "http://adobe.com/AS3/2006/builtin";
    static constexpr const char* VectorNamespaceUri = "__AS3__.vec";
    static constexpr const char* ProxyNamespaceUri = "http://www.adobe.com/2006/actionscript/flash/proxy";
    static constexpr const char* XmlNamespaceUri = "http://www.w3.org/XML/1998/namespace";
    instance::Namespace* GetBuiltinNamespace() const { return pBuiltinNamespace; }
    instance::Namespace* GetVectorNamespace() const { return VectorNamespace.Get(); }
    instance::Namespace* GetProxyNamespace() const { return ProxyNamespace.Get(); }
    instance::Namespace* GetXmlNamespace() const { return XmlNamespace.Get(); }
    // The namespace 'default xml namespace' sets (null while unset): unqualified XML names and new
    // elements take it.
    instance::Namespace* GetDefaultXmlNamespace() const { return DefaultXmlNamespace.Get(); }
    void SetDefaultXmlNamespace(instance::Namespace* ns);

    // ---- conversions ----
    // The value's text; the empty string when the conversion failed.
    ASString ValueToString(const ScriptValue& value);

    // The built-in empty string, with a reference.
    void GetEmptyString(ASString& result) const;

    // ---- events ----
    // The movie root's side of event dispatch (none: plain dispatchers only).
    void SetEventHost(ScriptEventHost* host) { pEventHost = host; }
    ScriptEventHost* GetEventHost() const { return pEventHost; }
    // The extended-events switch: off until a movie turns it on.
    bool GetExtendedEvents() const { return ExtendedEvents; }
    void SetExtendedEvents(bool on) { ExtendedEvents = on; }
    // Native code that runs script again (a listener dispatching an event) counts as a call frame
    // under CheckDepth's limit (Error 1023 raised and false answered); every true is paired with
    // LeaveNativeCall.
    bool EnterNativeCall();
    void LeaveNativeCall() { --NativeDepth; }
    // Clears the pending exception and writes it to the output (errors) as an uncaught one.
    void ClearAndReportException();
    // Classes the player's event code constructs, looked up once by name and held until teardown.
    enum class CachedClass {
        Event,
        MouseEvent,
        KeyboardEvent,
        FocusEvent,
        TextEvent,
        MouseEventEx,
        KeyboardEventEx,
        FocusEventEx,
        TextEventEx,
        GamePadAnalogEvent,
        TimerEvent,
        ProgressEvent,
        EventDispatcher,
        Count
    };
    // Null when the class is not registered (yet).
    ScriptClass* GetCachedClass(CachedClass which);

private:
    ScriptPropertyRef FindDefinition(const Multiname& name, const ASString& text, ScriptAppDomain* domain);

    MemoryHeap* pHeap;
    ASStringManager& Strings;
    ScriptCycleCollector& Collector;
    OperandStack Operands;
    RegisterStack Registers;
    ScopeStack Scopes;
    CallFrameStack Frames;
    bool ExceptionPending = false;
    ScriptValue Exception;
    ErrorClass PendingClass = ErrorClass::Error;
    Ptr<NamespacePoolHandle> NamespacePool;
    instance::Namespace* pPublicNamespace = nullptr;
    instance::Namespace* pBuiltinNamespace = nullptr;
    int DefaultWriting = 0;
    bool Unloading = false;
    bool LoadingFile = false;
    bool MakingError = false;
    // A MemoryError 1000 thrown when no other can be made.
    ScriptValue ReserveMemoryError;
    // The refusals up to the last MemoryError raised: those are answered for.
    uint64_t ReportedRefusals = 0;
    bool Ready = false;
    ScriptPtr<ScriptAppDomain> SystemDomain;
    ScriptPtr<ScriptAppDomain> DefaultDomain;
    ScriptPtr<instance::Namespace> VectorNamespace;
    ScriptPtr<instance::Namespace> ProxyNamespace;
    ScriptPtr<instance::Namespace> XmlNamespace;
    ScriptPtr<instance::Namespace> DefaultXmlNamespace;
    ScriptPtr<ScriptClassTraits> BuiltinClasses[int(Builtin::Count)];
    ScriptPtr<ScriptNamedTraits> NullTraits;
    ScriptPtr<ScriptNamedTraits> VoidTraits;
    ScriptPtr<ScriptNamedTraits> FunctionTraits;
    ScriptPtr<ScriptObject> GlobalObject;
    ScriptValue GlobalValue;
    ArrayData<ScriptObject*> Globals;
    ArrayData<ScriptAbcFile*> Files;
    ScriptOutputInterface* pOutput = nullptr;
    ScriptEventHost* pEventHost = nullptr;
    bool ExtendedEvents = false;
    ScriptPtr<ScriptClass> ClassCache[int(CachedClass::Count)];

protected:
    ScriptMovieRoot* pMovieRoot = nullptr;
    MovieHeapContext* pHeapContext = nullptr;

private:
    size_t NativeDepth = 0;
    // The native stack position where the outermost frame was pushed.
    const char* pStackBase = nullptr;
    int64_t InstructionBudget = -1;
    double ScriptTimeLimit = DefaultScriptTimeLimit;
    // The clock is read once every kClockCheckPeriod taken branches and frame starts.
    static constexpr uint32_t kClockCheckPeriod = 1024;
    uint32_t ClockCountdown = kClockCheckPeriod;
    int64_t EntryStartNs = 0;
    size_t InterpretDepth = 0;
    // Set when the running entry passed the time limit: no handler takes its error.
    bool TimedOut = false;
    const void* pMovedEntryTable = nullptr;
    uint64_t MovedEntryPosition = 0;

    size_t RunLoop(size_t owned);
    // The time limit of a new entry from the host counts from now.
    void StartEntry();
    // Whether the running entry has passed the time limit (read from the clock now and then).
    bool ClockRanOut();
    void BuildClasses();
    // A new instance of the error class for error; false (instance left empty) when none could be made.
    bool MakeError(const ScriptError& error, const ClassTypeDesc& errorClass, ScriptValue& instance);
    // Fills the MemoryError reserve when it is empty and there is room.
    void MakeMemoryErrorReserve();
    void ReleaseAll();
    // The typed vector class of an element class (VectorClass::TypedVectorOf); null with the
    // pending error when it cannot be made.
    ScriptClassTraits* TypedVectorOf(ScriptClassTraits* element);
};

} // namespace Vantorium::Wqo
