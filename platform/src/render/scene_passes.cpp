// The renderer's scene passes for one camera: the sky, the blob shadows, the mesh batches (opaque,
// then transparent) and the particles.
#include <algorithm>
#include <cmath>
#include <span>

#include "platform/log.h"
#include "platform/particles.h"
#include "platform/ui/canvas.h"
#include "render/renderer_internal.h"

namespace platform {

namespace {

// glm stores matrices by column, which is the order in which the shader rebuilds its mat4 from
// four vec4 attributes, so the 16 floats are copied without transposing. The last two params stay
// 0.
Instance MakeInstance(const glm::mat4& model, const Material& m) {
    Instance in{};
    std::copy_n(glm::value_ptr(model), 16, in.model);
    Put(in.color, m.color);
    Put(in.stripe, m.stripeColor);
    in.params[0] = m.stripeWidth;
    in.params[1] = m.unlit ? 1.0f : 0.0f;
    return in;
}

}  // namespace

// Draws the sky as a backdrop before anything else in the view. It neither tests nor writes depth,
// so all later passes cover it wherever they draw.
void Renderer::Impl::DrawSky(const View& view) {
    const gl::Functions& f = F();
    const MaterialProperties& m = Renderer::SkyMaterial();
    auto color = [&](const char* name) {
        // A colour the sky material lacks counts as black, and alpha is dropped because the shader
        // writes an opaque sky.
        Color c = m.HasColor(name) ? m.GetColor(name) : Color::Black();
        return glm::vec3(c.r, c.g, c.b);
    };
    sky.Use();
    // Takes the corners of the screen back into the world, where the shader subtracts the camera
    // position to get a view direction for each pixel.
    glm::mat4 inverse = glm::inverse(view.viewProjection);
    f.UniformMatrix4fv(sky.Uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    f.Uniform3f(sky.Uniform("uCameraPosition"), view.position.x, view.position.y, view.position.z);
    glm::vec3 top = color(sky::TopColor), center = color(sky::CenterColor), bottom = color(sky::BottomColor);
    f.Uniform3f(sky.Uniform("uTop"), top.x, top.y, top.z);
    f.Uniform3f(sky.Uniform("uCenter"), center.x, center.y, center.z);
    f.Uniform3f(sky.Uniform("uBottom"), bottom.x, bottom.y, bottom.z);
    f.Uniform1f(sky.Uniform("uIntensity"), m.HasFloat(sky::Intensity) ? m.GetFloat(sky::Intensity) : 1.0f);
    // SkyFragment divides by the band, so it is held to at least one degree; a setting of 0 would
    // otherwise divide by zero.
    f.Uniform1f(sky.Uniform("uBand"), std::max(1.0f, settings.skyBandDegrees) * Deg2Rad);
    f.Uniform1f(sky.Uniform("uCenterElevation"), settings.skyCenterDegrees * Deg2Rad);
    f.Disable(GL_DEPTH_TEST);
    // The depth mask stays off after this pass. Whoever draws or clears depth next has to turn it
    // on again, as DrawBatches and RenderView do.
    f.DepthMask(GL_FALSE);
    f.Disable(GL_BLEND);
    f.Disable(GL_CULL_FACE);
    f.BindVertexArray(emptyVao);
    // SkyVertex makes its three corners from gl_VertexID: (-1, -1), (3, -1) and (-1, 3), a
    // triangle that contains the whole screen.
    f.DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
}

// Packs the instances of all batches into one buffer, uploads it once, then issues one instanced
// draw per batch over its own slice. RenderView must have set the lighting and fog uniforms of the
// mesh program and uploaded each mesh beforehand.
void Renderer::Impl::DrawBatches(const View& view, Batches& drawn, bool transparent) {
    if (drawn.count == 0)
        return;
    const gl::Functions& f = F();
    const std::span<const Batch> batches(drawn.list.data(), drawn.count);
    std::vector<Instance>& all = instanceScratch;
    all.clear();
    for (const Batch& b : batches) all.insert(all.end(), b.instances.begin(), b.instances.end());
    f.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Gives the buffer new storage on each call, so the driver need not wait for draws that still
    // read the previous contents.
    f.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Instance)), all.data(),
                 GL_STREAM_DRAW);

    mesh.Use();
    f.UniformMatrix4fv(mesh.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    f.Enable(GL_DEPTH_TEST);
    f.DepthFunc(GL_LEQUAL);
    // See-through surfaces are hidden by opaque ones in front of them but write no depth
    // themselves, so they do not cut out what is drawn behind them later.
    f.DepthMask(transparent ? GL_FALSE : GL_TRUE);
    if (transparent) {
        f.Enable(GL_BLEND);
        // Alpha has its own source factor of 1, so coverage adds up properly: alpha 0.5 over an
        // opaque 1.0 gives 0.5 + 1.0 * 0.5 = 1.0. With the colour factor it would fall to 0.75 and
        // leave holes in a picture read back from a render target.
        f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        f.Disable(GL_BLEND);
    }
    f.FrontFace(GL_CW);  // front faces wind clockwise in our left-handed world
    f.CullFace(GL_BACK);

    // Index of the current batch's first instance within the shared buffer; it must advance in the
    // same order in which the instances were packed.
    size_t first = 0;
    for (const Batch& b : batches) {
        GpuMesh& g = meshes.at(b.mesh->Id());
        if (b.doubleSided)
            f.Disable(GL_CULL_FACE);
        else
            f.Enable(GL_CULL_FACE);
        // Attribute pointers are stored in the vertex array, so it has to be bound before they are
        // set. They are set for each batch because the slice moves from call to call.
        f.BindVertexArray(g.vao);
        f.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // The draw call has no argument for a first instance, so the pointers are shifted instead.
        // After a batch of 10, the next one starts at 10 * 112 = 1120 bytes and its colours at
        // 1184.
        const size_t base = first * sizeof(Instance);
        // A mat4 attribute takes four locations, 3 to 6, one column of 16 bytes each.
        for (GLuint column = 0; column < 4; ++column)
            f.VertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + column * 4 * sizeof(float)));
        f.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, color)));
        f.VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, stripe)));
        f.VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + offsetof(Instance, params)));
        auto count = static_cast<GLsizei>(b.instances.size());
        f.DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++stats.drawCalls;
        stats.triangles += g.triangles * count;
        stats.meshInstances += count;
        first += b.instances.size();
    }
    (void)view;
}

// Gathers a flat, dark blob for each visible BlobShadow and draws them all in one instanced call
// on the plane mesh. It runs after the opaque batches, whose depth hides blobs behind objects, and
// reuses their instance buffer.
void Renderer::Impl::DrawShadows(Scene& scene, const View& view) {
    std::vector<Instance>& blobs = instanceScratch;
    blobs.clear();
    scene.ForEachObjectOfType<BlobShadow>([&](BlobShadow& shadowed) {
        const BlobShadow* s = &shadowed;
        if (!Visible(*s, view.cullingMask) || s->opacity <= 0)
            return;
        const Transform& t = s->GetTransform();
        // Only the compass heading is kept, so the blob stays level when its object pitches or
        // rolls. An object facing straight up or down has no heading left, and normalizing a
        // near-zero vector is avoided by taking the identity.
        Vector3 forward = t.Forward();
        forward.y = 0;
        Quaternion heading = forward.SqrMagnitude() > 1e-8f ? Quaternion::LookRotation(forward.Normalized())
                                                            : Quaternion::Identity();
        // The height offset is added along world up, not the object's own up. Width scales the
        // plane's x and length its z, along the heading.
        glm::mat4 model = PoseMatrix(t.Position() + Vector3{0, s->heightOffset, 0}, heading) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(s->width, 1.0f, s->length));
        Material m;
        // The clamp keeps an opacity such as 1.4 from pushing the blend past full black.
        // ShadowVertex takes only the alpha from this colour.
        m.color = Color(0, 0, 0, std::clamp(s->opacity, 0.0f, 1.0f));
        blobs.push_back(MakeInstance(model, m));
    });
    if (blobs.empty())
        return;
    const gl::Functions& f = F();
    auto plane = Mesh::Primitive(MeshKind::Plane);
    // Uploaded here because the plane may not have been among the meshes RenderView collected.
    GpuMesh* g = Upload(plane);
    f.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    f.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs.size() * sizeof(Instance)), blobs.data(),
                 GL_STREAM_DRAW);
    shadow.Use();
    f.UniformMatrix4fv(shadow.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    f.Enable(GL_DEPTH_TEST);
    f.DepthMask(GL_FALSE);
    f.Enable(GL_BLEND);
    f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    f.Disable(GL_CULL_FACE);
    // Pulls the blob's depth towards the camera, as it lies almost in the plane of the ground and
    // would flicker against it.
    f.Enable(GL_POLYGON_OFFSET_FILL);
    f.PolygonOffset(-2.0f, -2.0f);  // stay on top of the road they lie on
    f.BindVertexArray(g->vao);
    // The blobs start at the beginning of the buffer, so no base is added. The pointers must still
    // be set, because the plane's vertex array may hold a slice from DrawBatches.
    for (GLuint column = 0; column < 4; ++column)
        f.VertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(column * 4 * sizeof(float)));
    // Every enabled stream needs a buffer, also the ones this shader does not read.
    f.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, color)));
    f.VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, stripe)));
    f.VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(offsetof(Instance, params)));
    f.DrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(blobs.size()));
    // No other pass here sets the polygon offset, so leaving it on would shift the depth of the
    // meshes drawn next.
    f.Disable(GL_POLYGON_OFFSET_FILL);
    ++stats.drawCalls;
    stats.triangles += g->triangles * static_cast<int>(blobs.size());
}

// Collects the particles of all visible systems into one list and draws them with a single
// instanced call, so they all share one blend mode and appear in the order they were gathered.
void Renderer::Impl::DrawParticles(Scene& scene, const View& view) {
    std::vector<ParticleInstance>& all = particleScratch;
    all.clear();
    scene.ForEachObjectOfType<ParticleSystem>([&](ParticleSystem& system) {
        const ParticleSystem* ps = &system;
        if (!Visible(*ps, view.cullingMask))
            return;
        const Transform& t = ps->GetTransform();
        for (const Particle& p : ps->Particles()) {
            // Particles of a system that is not in world space are stored relative to its
            // transform and move along with it; they are converted here because the shader expects
            // world positions.
            Vector3 at = ps->worldSpace ? p.position : t.TransformPoint(p.position);
            ParticleInstance in{};
            in.centerSize[0] = at.x;
            in.centerSize[1] = at.y;
            in.centerSize[2] = at.z;
            in.centerSize[3] = ps->SizeOf(p);
            Put(in.color, ps->ColorOf(p));
            all.push_back(in);
        }
    });
    // Adds up over the frame's views, so a particle seen by two cameras counts twice.
    stats.particles += static_cast<int>(all.size());
    if (all.empty())
        return;
    const gl::Functions& f = F();
    f.BindBuffer(GL_ARRAY_BUFFER, particleVbo);
    f.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(ParticleInstance)), all.data(),
                 GL_STREAM_DRAW);
    particle.Use();
    f.UniformMatrix4fv(particle.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    // The camera's own axes in the world. ParticleVertex spreads each corner along them, which
    // keeps the discs facing the view.
    Vector3 right = view.rotation * Vector3::Right(), up = view.rotation * Vector3::Up();
    f.Uniform3f(particle.Uniform("uCameraRight"), right.x, right.y, right.z);
    f.Uniform3f(particle.Uniform("uCameraUp"), up.x, up.y, up.z);
    f.Enable(GL_DEPTH_TEST);
    f.DepthMask(GL_FALSE);
    f.Enable(GL_BLEND);
    f.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    f.Disable(GL_CULL_FACE);
    f.BindVertexArray(particleVao);
    // Six vertices make the two triangles of one particle's quad, hence the 2 in the triangle
    // count.
    f.DrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(all.size()));
    ++stats.drawCalls;
    stats.triangles += 2 * static_cast<int>(all.size());
}

// Draws one camera's view into whichever framebuffer is bound. The order matters: background,
// opaque meshes, shadows on top of them, see-through meshes, particles, then labels. A null camera
// gets the sky and otherwise relies on the view alone.
void Renderer::Impl::RenderView(Scene& scene, const View& view, const Camera* camera) {
    const gl::Functions& f = F();
    f.Viewport(0, 0, view.width, view.height);
    // glClear obeys the depth mask, and the passes of an earlier view leave it off. Without this
    // line the old depth would survive the clear.
    f.DepthMask(GL_TRUE);
    bool skyBackground = !camera || camera->clearToSky;
    if (skyBackground) {
        // Colour is not cleared, since the sky paints each pixel of the view.
        f.Clear(GL_DEPTH_BUFFER_BIT);
        DrawSky(view);
    } else {
        Color b = camera->backgroundColor;
        f.ClearColor(b.r, b.g, b.b, b.a);
        f.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Lighting and fog for this view.
    Light* light = scene.FindObjectOfType<Light>();
    // Without a light in the scene, a fixed slanting light with its own colour and ambient keeps
    // the meshes shaded.
    Vector3 direction = light ? light->GetTransform().Forward() : Vector3{0.35f, -1.0f, 0.55f}.Normalized();
    Color lightColor = light ? light->color * light->intensity : Color(0.8f, 0.8f, 0.78f);
    Color ambient = light ? light->ambient : Color(0.45f, 0.47f, 0.52f);
    const MaterialProperties& skyMaterial = Renderer::SkyMaterial();
    // Fog takes the sky's middle colour, scaled and capped as SkyFragment does it, so distant
    // meshes fade into the horizon behind them.
    Color horizon =
        skyMaterial.HasColor(sky::CenterColor) ? skyMaterial.GetColor(sky::CenterColor) : Color::Black();
    float intensity = skyMaterial.HasFloat(sky::Intensity) ? skyMaterial.GetFloat(sky::Intensity) : 1.0f;
    // Uniforms belong to the program and keep their values, so setting them once here serves both
    // the opaque and the see-through DrawBatches call.
    mesh.Use();
    f.Uniform3f(mesh.Uniform("uLightDirection"), direction.x, direction.y, direction.z);
    f.Uniform3f(mesh.Uniform("uLightColor"), lightColor.r, lightColor.g, lightColor.b);
    f.Uniform3f(mesh.Uniform("uAmbient"), ambient.r, ambient.g, ambient.b);
    f.Uniform3f(mesh.Uniform("uCameraPosition"), view.position.x, view.position.y, view.position.z);
    f.Uniform3f(mesh.Uniform("uFogColor"), std::min(1.0f, horizon.r * intensity),
                std::min(1.0f, horizon.g * intensity), std::min(1.0f, horizon.b * intensity));
    f.Uniform3f(mesh.Uniform("uFog"), settings.fogStart, settings.fogEnd, settings.fog ? 1.0f : 0.0f);

    // One batch per mesh: every box of the scene is one instanced draw, whatever its colour.
    opaque.Clear();
    // Cleared for each view, since the culling mask and so the visible meshes differ between
    // cameras.
    transparent.Clear();
    scene.ForEachObjectOfType<MeshRenderer>([&](MeshRenderer& drawn) {
        const MeshRenderer* r = &drawn;
        if (!Visible(*r, view.cullingMask) || (canvas && canvas->OwnsMesh(drawn)))
            return;
        std::shared_ptr<const Mesh> m = r->ResolvedMesh();
        if (!m || m->TriangleCount() == 0)
            return;
        // DrawBatches expects to find the mesh in meshes, so it is uploaded before its batch is
        // filled.
        Upload(m);
        const Transform& t = r->GetTransform();
        // Read from right to left: size, centre, scale, rotation, position. On one axis, with no
        // rotation, a vertex at 0.5 with size 2, centre 1, scale 3 and position 10 lands at (0.5 *
        // 2 + 1) * 3 + 10 = 16.
        glm::mat4 model =
            PoseMatrix(t.Position(), t.Rotation()) * glm::scale(glm::mat4(1.0f), ToGlm(t.LossyScale())) *
            glm::translate(glm::mat4(1.0f), ToGlm(r->center)) * glm::scale(glm::mat4(1.0f), ToGlm(r->size));
        // Alpha just under 1 still counts as opaque, so rounding does not move a solid mesh to the
        // blended pass: 0.9995 stays opaque, 0.99 does not.
        bool seeThrough = r->material.color.a < 0.999f;
        // Generated meshes (roads) are drawn from both sides: a winding slip must not hide a road.
        Batch& batch = (seeThrough ? transparent : opaque).For(m.get(), r->kind == MeshKind::Custom);
        batch.instances.push_back(MakeInstance(model, r->material));
    });
    // Opaque meshes go first because they fill the depth buffer that the later passes only test
    // against.
    DrawBatches(view, opaque, false);
    DrawShadows(scene, view);
    DrawBatches(view, transparent, true);
    DrawParticles(scene, view);
    DrawLabels(scene, view);
}

}  // namespace platform
